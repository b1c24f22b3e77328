#pragma once
// Failures a request handler does not answer itself: the server answers them for it.

#include <stdexcept>

namespace lg::service {

// Something a request depends on failed for now (the database): answered 503 "try again", never
// as a success with wrong data. Whoever throws it has logged the cause.
class Unavailable : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

} // namespace lg::service
