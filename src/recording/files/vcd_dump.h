// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The value changes of a .vcd file: the wires and vectors a recording's
// columns give, their declarations in the file's header, and under each time
// mark the levels that changed since the last one.
#pragma once

#include "recording/sample.h"
#include "recording/write_log.h"

#include <QByteArray>
#include <QDateTime>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace recording {

class VcdDump {
public:
    VcdDump(const Columns &columns, bool hasWrites, bool hasGaps);

    [[nodiscard]] QByteArray header(const QDateTime &date) const;
    // The levels of a reading, of a write of the data register, of the gap wire.
    void take(const Sample &sample);
    void take(const WriteLog::Write &write);
    void takeGap(bool inside);
    // The changes since the last dump, under the time's mark; nothing where
    // nothing changed. The first dump gives every value.
    void changes(QByteArray &out, std::int64_t timeUs);
    [[nodiscard]] std::int64_t lastMark() const { return m_lastMark; }

    // The vectors' width: the data and status bytes.
    static constexpr int kByteBits = 8;

private:
    // One bit the dump keeps: its identifier and the level last written.
    struct Slot {
        QByteArray id;
        char level = 'x';
        char written = 0; // 0 before the first dump
    };

    struct Declaration {
        const char *type; // "wire" for a line, "tri" for a vector's bit
        QByteArray name;
        std::size_t slot;
    };

    std::size_t newSlot();
    void declare(const char *type, QByteArray name, std::size_t slot);
    std::size_t addLine(QByteArray name);
    // The eight data pins as wires, and the vector of their bits.
    std::vector<std::size_t> addByte(const QByteArray &vector, const char *suffix);
    // A vector's bits, the highest first: a reader that groups them into a
    // bus takes the first declared as its most significant bit.
    void declareVector(const QByteArray &name, std::span<const std::size_t> bits);

    std::vector<Slot> m_slots;
    std::vector<Declaration> m_declarations;
    std::vector<std::size_t> m_written;
    std::vector<std::size_t> m_statusPins;
    std::array<std::size_t, kByteBits> m_statusBits{};
    std::vector<std::size_t> m_read;
    std::vector<std::size_t> m_controlPins;
    std::vector<std::size_t> m_ackBits;
    std::size_t m_gap = 0;
    bool m_dumped = false;
    std::int64_t m_lastMark = -1;
};

} // namespace recording
