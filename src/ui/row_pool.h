#pragma once
// The rows of a list that is drawn again and again (a refresh, an article that arrives): kept from
// one drawing to the next and filled in place, so a redraw neither loses the focus or the scroll
// position nor builds widgets it already has. A row is any struct whose `widget` member is the
// widget the list shows for it.

#include <QList>
#include <QWidget>

#include <functional>

namespace lg {

template <typename Row> class RowPool {
  public:
    // make: builds the row for an index and puts its widget into the list.
    explicit RowPool(std::function<Row(int index)> make) : m_make(std::move(make)) {}

    // The row at index, made the first time the list is that long.
    Row& operator[](int index) {
        while (m_rows.size() <= index) m_rows.append(m_make(int(m_rows.size())));
        return m_rows[index];
    }
    // Shows the first `count` rows (making what is missing) and hides the others.
    void show(int count) {
        if (count > 0) (*this)[count - 1];
        for (int i = 0; i < m_rows.size(); ++i) m_rows[i].widget->setVisible(i < count);
    }
    [[nodiscard]] int size() const { return int(m_rows.size()); }

  private:
    std::function<Row(int)> m_make;
    QList<Row> m_rows;
};

} // namespace lg
