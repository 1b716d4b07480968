// Switches the process's numeric locale to "C" for the lifetime of the object, so that real
// literals are read with '.' as decimal point whatever locale the process runs in. The switch is
// process-wide: one assembly at a time.
#pragma once

#include <memory>

namespace shaderasm {

class NumericLocaleScope {
  public:
    NumericLocaleScope();
    NumericLocaleScope(const NumericLocaleScope&) = delete;
    NumericLocaleScope& operator=(const NumericLocaleScope&) = delete;
    ~NumericLocaleScope();

  private:
    // The locale name found on entry; null when it could not be read or copied.
    std::unique_ptr<char[]> saved_;
};

} // namespace shaderasm
