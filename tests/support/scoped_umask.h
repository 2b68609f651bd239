// Sets the process's umask for the lifetime of the object, so a test can
// see which modes new files get; a child started meanwhile inherits it.
#pragma once

#include <sys/stat.h>

namespace scenery::testing {

class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(previous_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t previous_;
};

}  // namespace scenery::testing
