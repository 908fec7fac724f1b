// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/files/vcd_dump.h"

#include "port/connector.h"
#include "port/control_lines.h"
#include "port/status_lines.h"

#include <QLocale>

#include <algorithm>
#include <string_view>

namespace recording {

namespace {

// The width of the ACK count vector: its bits run from 0, the count's lowest bit, to 31.
constexpr int kCountBits = 32;

// The identifier codes: printable characters but '#' and '$', which a
// reader may take for a timestamp or a keyword.
QByteArray identifier(std::size_t index)
{
    // The 92 printable characters other than '#' and '$'. The index is written in base 92, lowest
    // digit first, so each slot index gets its own code: 0 gives "!", 91 gives "~", and 92 gives
    // "!\"". The do-while makes index 0 still yield one character.
    static constexpr std::string_view kChars = "!\"%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                               "[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
    QByteArray id;
    do {
        id += kChars[index % kChars.size()];
        index /= kChars.size();
    } while (index > 0);
    return id;
}

// Builds names such as "pin15_ERROR", or "pin2_D0_in" with a suffix. Spaces become underscores
// because a $var line ends the signal name at whitespace.
QByteArray signalName(int pin, std::string_view name, const char *suffix = "")
{
    QByteArray text = "pin" + QByteArray::number(pin) + '_' + QByteArray(name.data(), qsizetype(name.size()));
    text.replace(' ', '_');
    return text + suffix;
}

// The scalar value characters of a change line. 'x', set elsewhere, marks an unknown level.
char level(bool high) { return high ? '1' : '0'; }

} // namespace

// The order of the calls fixes both the slot codes and the order in the header: gap, written byte,
// status pins, status vector, read byte, control pins, then ACK count.
VcdDump::VcdDump(const Columns &columns, bool hasWrites, bool hasGaps)
{
    if (hasGaps)
        m_gap = addLine("gap");
    if (hasWrites)
        m_written = addByte("data_written", "");
    for (const port::StatusLine &line : port::kStatusLines)
        m_statusPins.push_back(addLine(signalName(line.pin, line.name)));
    // The status byte: its line bits are the pins' signals where the port
    // does not invert them; the others (the unused low bits, BUSY) bits of their own.
    for (int bit = 0; bit < kByteBits; ++bit) {
        // A status bit shares the slot of its pin's wire only where a line has that bit and is not
        // inverted. It then takes the same code, so a change is dumped once.
        const auto line = std::find_if(port::kStatusLines.begin(), port::kStatusLines.end(),
                                       [bit](const port::StatusLine &l) { return l.bit == bit && !l.inverted; });
        // Bits without such a pin get a bare slot that is declared only as a vector bit.
        m_statusBits[std::size_t(bit)] = line != port::kStatusLines.end()
                                             ? m_statusPins[std::size_t(line - port::kStatusLines.begin())]
                                             : newSlot();
    }
    declareVector("status", m_statusBits);
    // Without this column m_read stays empty, and take() skips the read byte.
    if (columns.dataByte)
        m_read = addByte("data_read", "_in");
    if (columns.controlPins)
        for (const port::ControlLine &line : port::kControlLines)
            m_controlPins.push_back(addLine(signalName(line.pin, line.name)));
    // The count's bits are bare slots with no wires, declared only as the vector.
    if (columns.ackCount) {
        for (int bit = 0; bit < kCountBits; ++bit)
            m_ackBits.push_back(newSlot());
        declareVector("ACK_count", m_ackBits);
    }
}

// Every declaration is a 1-bit $var, so a slot shared by a pin and a status bit is listed twice
// under one code. The 1us timescale matches the microsecond marks from changes().
QByteArray VcdDump::header(const QDateTime &date) const
{
    // The C locale's digits, whatever the desktop's language.
    QByteArray out = "$date\n\t" + QLocale::c().toString(date, QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1() +
                     "\n$end\n$version\n\tVelkan " VELKAN_VERSION "\n$end\n$timescale 1us $end\n"
                     "$scope module velkan $end\n";
    for (const Declaration &d : m_declarations) {
        const QByteArray &id = m_slots[d.slot].id;
        out += "$var " + QByteArray(d.type) + " 1 " + id + ' ' + d.name + " $end\n";
    }
    out += "$upscope $end\n$enddefinitions $end\n";
    return out;
}

void VcdDump::take(const Sample &sample)
{
    for (std::size_t i = 0; i < m_statusPins.size(); ++i)
        m_slots[m_statusPins[i]].level = level(port::pinHigh(sample.status, port::kStatusLines[i]));
    for (int bit = 0; bit < kByteBits; ++bit)
        m_slots[m_statusBits[std::size_t(bit)]].level = level((sample.status >> bit) & 1);
    if (!m_read.empty())
        for (int bit = 0; bit < kByteBits; ++bit)
            m_slots[m_read[std::size_t(bit)]].level = sample.data < 0 ? 'x' : level((sample.data >> bit) & 1);
    // Where the sample does not carry this group, its signals show 'x' instead of keeping stale
    // levels.
    const bool control = (sample.carries & kCarriesControl) != 0;
    for (std::size_t i = 0; i < m_controlPins.size(); ++i)
        m_slots[m_controlPins[i]].level =
            control ? level(port::pinHigh(sample.control, port::kControlLines[i])) : 'x';
    const bool ack = (sample.carries & kCarriesAck) != 0;
    for (std::size_t bit = 0; bit < m_ackBits.size(); ++bit)
        m_slots[m_ackBits[bit]].level = ack ? level((sample.ackPulses >> bit) & 1) : 'x';
}

// This needs a dump built with hasGaps; otherwise m_gap is 0, the slot of another signal.
void VcdDump::takeGap(bool inside) { m_slots[m_gap].level = level(inside); }

// This needs hasWrites; otherwise m_written is empty.
void VcdDump::take(const WriteLog::Write &write)
{
    for (int bit = 0; bit < kByteBits; ++bit)
        m_slots[m_written[std::size_t(bit)]].level = level((write.value >> bit) & 1);
}

void VcdDump::changes(QByteArray &out, std::int64_t timeUs)
{
    // Before the first dump every slot's written is 0, which equals no level character. The first
    // call therefore lists every slot, between $dumpvars and $end.
    const bool first = !m_dumped;
    bool marked = false;
    for (Slot &slot : m_slots) {
        if (slot.written == slot.level)
            continue;
        // The time mark is written once, before the first change, and only when something changed.
        if (!marked) {
            out += '#' + QByteArray::number(qlonglong(timeUs)) + '\n';
            if (first)
                out += "$dumpvars\n";
            marked = true;
        }
        // A scalar change is the level followed by the code with no space, e.g. "1!".
        out += slot.level + slot.id + '\n';
        slot.written = slot.level;
    }
    if (first && marked)
        out += "$end\n";
    m_dumped = true;
    // m_lastMark moves only when a mark was written.
    if (marked)
        m_lastMark = timeUs;
}

std::size_t VcdDump::newSlot()
{
    // The code comes from the new slot's index, so slots and codes match one to one.
    m_slots.push_back({identifier(m_slots.size())});
    return m_slots.size() - 1;
}

void VcdDump::declare(const char *type, QByteArray name, std::size_t slot)
{
    // type is stored as a pointer; the callers pass string literals, which outlive the dump.
    m_declarations.push_back({type, std::move(name), slot});
}

std::size_t VcdDump::addLine(QByteArray name)
{
    const std::size_t slot = newSlot();
    declare("wire", std::move(name), slot);
    return slot;
}

std::vector<std::size_t> VcdDump::addByte(const QByteArray &vector, const char *suffix)
{
    std::vector<std::size_t> bits;
    // Bit n is the n-th data pin in kPins order.
    for (const port::Pin &pin : port::kPins)
        if (pin.reg == port::PinRegister::Data)
            bits.push_back(addLine(signalName(pin.pin, pin.name, suffix)));
    declareVector(vector, bits);
    return bits;
}

void VcdDump::declareVector(const QByteArray &name, std::span<const std::size_t> bits)
{
    // bit-- > 0 counts down without unsigned wrap: with 8 bits the body sees 7 through 0, giving
    // "status [7]" first.
    for (std::size_t bit = bits.size(); bit-- > 0;)
        declare("tri", name + " [" + QByteArray::number(qulonglong(bit)) + ']', bits[bit]);
}

} // namespace recording
