// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The toolkit's own error: a text that is no whole number.
#pragma once

#include <QString>
#include <stdexcept>

namespace toolkit {

// Its message is shown to the user as it stands. It is kept as a QString as
// well, since the text it quotes may hold characters a C string cannot (a NUL
// pasted into a field).
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }

    [[nodiscard]] const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace toolkit
