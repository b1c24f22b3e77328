#pragma once
// Dims the window behind a dialog while the dialog is open, as the sheets and the drawer dim
// theirs, so the question in front is the one thing to look at.

class QDialog;

namespace lg {

// The dialog's parent window is dimmed until the dialog finishes or goes away.
void dimBehind(QDialog* dialog);

} // namespace lg
