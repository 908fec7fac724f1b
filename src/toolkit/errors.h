// The toolkit's own error: a text that is no whole number.
#pragma once

#include <stdexcept>

namespace toolkit {

// Its text (UTF-8) is shown to the user as it stands.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace toolkit
