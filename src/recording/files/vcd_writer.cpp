// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "recording/files/vcd_writer.h"

#include "port/connector.h"
#include "port/control_lines.h"
#include "port/status_lines.h"
#include "recording/files/atomic_file.h"
#include "recording/files/rows_for_save.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <functional>
#include <span>
#include <vector>

namespace recording {

namespace {

constexpr std::size_t kBlock = 4096;
constexpr qsizetype kFlushBytes = 1 << 20;
// The vectors' widths.
constexpr int kByteBits = 8;
constexpr int kCountBits = 32;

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

// The identifier codes: printable characters but '#' and '$', which a
// reader may take for a timestamp or a keyword.
QByteArray identifier(std::size_t index)
{
    static constexpr std::string_view kChars = "!\"%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                               "[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
    QByteArray id;
    do {
        id += kChars[index % kChars.size()];
        index /= kChars.size();
    } while (index > 0);
    return id;
}

QByteArray signalName(int pin, std::string_view name, const char *suffix = "")
{
    QByteArray text = "pin" + QByteArray::number(pin) + '_' + QByteArray(name.data(), qsizetype(name.size()));
    text.replace(' ', '_');
    return text + suffix;
}

char level(bool high) { return high ? '1' : '0'; }

class Dump {
public:
    Dump(const Columns &columns, bool hasWrites)
    {
        if (hasWrites)
            m_written = addByte("data_written", "");
        for (const port::StatusLine &line : port::kStatusLines)
            m_statusPins.push_back(addLine(signalName(line.pin, line.name)));
        // The status byte: its line bits are the pins' signals where the port
        // does not invert them; the others (the unused low bits, BUSY) bits of their own.
        for (int bit = 0; bit < kByteBits; ++bit) {
            const auto line = std::find_if(port::kStatusLines.begin(), port::kStatusLines.end(),
                                           [bit](const port::StatusLine &l) { return l.bit == bit && !l.inverted; });
            m_statusBits[std::size_t(bit)] = line != port::kStatusLines.end()
                                                 ? m_statusPins[std::size_t(line - port::kStatusLines.begin())]
                                                 : newSlot();
        }
        declareVector("status", m_statusBits);
        if (columns.dataByte)
            m_read = addByte("data_read", "_in");
        if (columns.controlPins)
            for (const port::ControlLine &line : port::kControlLines)
                m_controlPins.push_back(addLine(signalName(line.pin, line.name)));
        if (columns.ackCount) {
            for (int bit = 0; bit < kCountBits; ++bit)
                m_ackBits.push_back(newSlot());
            declareVector("ACK_count", m_ackBits);
        }
    }

    [[nodiscard]] QByteArray header(const QDateTime &date) const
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

    void take(const Sample &sample)
    {
        for (std::size_t i = 0; i < m_statusPins.size(); ++i)
            m_slots[m_statusPins[i]].level = level(port::pinHigh(sample.status, port::kStatusLines[i]));
        for (int bit = 0; bit < kByteBits; ++bit)
            m_slots[m_statusBits[std::size_t(bit)]].level = level((sample.status >> bit) & 1);
        if (!m_read.empty())
            for (int bit = 0; bit < kByteBits; ++bit)
                m_slots[m_read[std::size_t(bit)]].level = sample.data < 0 ? 'x' : level((sample.data >> bit) & 1);
        const bool control = (sample.carries & kCarriesControl) != 0;
        for (std::size_t i = 0; i < m_controlPins.size(); ++i)
            m_slots[m_controlPins[i]].level =
                control ? level(port::pinHigh(sample.control, port::kControlLines[i])) : 'x';
        const bool ack = (sample.carries & kCarriesAck) != 0;
        for (std::size_t bit = 0; bit < m_ackBits.size(); ++bit)
            m_slots[m_ackBits[bit]].level = ack ? level((sample.ackPulses >> bit) & 1) : 'x';
    }

    void take(const WriteLog::Write &write)
    {
        for (int bit = 0; bit < kByteBits; ++bit)
            m_slots[m_written[std::size_t(bit)]].level = level((write.value >> bit) & 1);
    }

    // The changes since the last dump, under the time's mark; nothing where
    // nothing changed. The first dump gives every value.
    void changes(QByteArray &out, std::int64_t timeUs)
    {
        const bool first = !m_dumped;
        bool marked = false;
        for (Slot &slot : m_slots) {
            if (slot.written == slot.level)
                continue;
            if (!marked) {
                out += '#' + QByteArray::number(qlonglong(timeUs)) + '\n';
                if (first)
                    out += "$dumpvars\n";
                marked = true;
            }
            out += slot.level + slot.id + '\n';
            slot.written = slot.level;
        }
        if (first && marked)
            out += "$end\n";
        m_dumped = true;
        if (marked)
            m_lastMark = timeUs;
    }

    [[nodiscard]] std::int64_t lastMark() const { return m_lastMark; }

private:
    std::size_t newSlot()
    {
        m_slots.push_back({identifier(m_slots.size())});
        return m_slots.size() - 1;
    }
    void declare(const char *type, QByteArray name, std::size_t slot)
    {
        m_declarations.push_back({type, std::move(name), slot});
    }
    std::size_t addLine(QByteArray name)
    {
        const std::size_t slot = newSlot();
        declare("wire", std::move(name), slot);
        return slot;
    }
    // The eight data pins as wires, and the vector of their bits.
    std::vector<std::size_t> addByte(const QByteArray &vector, const char *suffix)
    {
        std::vector<std::size_t> bits;
        for (const port::Pin &pin : port::kPins)
            if (pin.reg == port::PinRegister::Data)
                bits.push_back(addLine(signalName(pin.pin, pin.name, suffix)));
        declareVector(vector, bits);
        return bits;
    }
    // A vector's bits, the highest first: a reader that groups them into a
    // bus takes the first declared as its most significant bit.
    void declareVector(const QByteArray &name, std::span<const std::size_t> bits)
    {
        for (std::size_t bit = bits.size(); bit-- > 0;)
            declare("tri", name + " [" + QByteArray::number(qulonglong(bit)) + ']', bits[bit]);
    }

    std::vector<Slot> m_slots;
    std::vector<Declaration> m_declarations;
    std::vector<std::size_t> m_written;
    std::vector<std::size_t> m_statusPins;
    std::array<std::size_t, kByteBits> m_statusBits{};
    std::vector<std::size_t> m_read;
    std::vector<std::size_t> m_controlPins;
    std::vector<std::size_t> m_ackBits;
    bool m_dumped = false;
    std::int64_t m_lastMark = -1;
};

// Walks samples and writes together in time, handing the text on in pieces.
void produce(const SampleSource &samples, const WriteLog &writes, const QDateTime &date, const QString &target,
             const std::function<void(const QByteArray &)> &hand)
{
    Dump dump(samples.columns(), !writes.empty());
    QByteArray out = dump.header(date);
    std::vector<Sample> sampleBlock;
    std::vector<WriteLog::Write> writeBlock;
    std::size_t sampleNext = 0; // index of the next sample to take
    std::size_t writeNext = 0;
    std::size_t sampleAt = 0; // position in its block
    std::size_t writeAt = 0;
    const auto nextSample = [&]() -> const Sample * {
        if (sampleAt == sampleBlock.size()) {
            if (sampleNext >= samples.size())
                return nullptr;
            sampleBlock.resize(std::min(kBlock, samples.size() - sampleNext));
            readRowsForSave(samples, sampleNext, sampleBlock, target);
            sampleAt = 0;
        }
        return &sampleBlock[sampleAt];
    };
    const auto nextWrite = [&]() -> const WriteLog::Write * {
        if (writeAt == writeBlock.size()) {
            if (writeNext >= writes.size())
                return nullptr;
            writeBlock.resize(std::min(kBlock, writes.size() - writeNext));
            writes.read(writeNext, writeBlock);
            writeAt = 0;
        }
        return &writeBlock[writeAt];
    };

    std::int64_t end = -1;
    for (;;) {
        const Sample *sample = nextSample();
        const WriteLog::Write *write = nextWrite();
        if (!sample && !write)
            break;
        const std::int64_t sampleUs = sample ? sample->elapsedUs : INT64_MAX;
        const std::int64_t writeUs = write ? write->elapsedUs : INT64_MAX;
        const std::int64_t time = std::min(sampleUs, writeUs);
        // Everything at this time, then one dump of what changed.
        while ((sample = nextSample()) && sample->elapsedUs == time) {
            dump.take(*sample);
            ++sampleAt;
            ++sampleNext;
        }
        while ((write = nextWrite()) && write->elapsedUs == time) {
            dump.take(*write);
            ++writeAt;
            ++writeNext;
        }
        dump.changes(out, time);
        end = time;
        if (out.size() >= kFlushBytes) {
            hand(out);
            out.clear();
        }
    }
    // A last mark after the last change: readers take a value up to the next
    // mark, so without it the final levels would show for no time at all.
    if (end >= 0)
        out += '#' + QByteArray::number(qlonglong(end + 1)) + '\n';
    hand(out);
}

} // namespace

QByteArray vcdText(const SampleSource &samples, const WriteLog &writes, const QDateTime &date)
{
    QByteArray text;
    produce(samples, writes, date, QString(), [&text](const QByteArray &piece) { text += piece; });
    return text;
}

void saveVcd(const QString &path, const SampleSource &samples, const WriteLog &writes, const QDateTime &date)
{
    AtomicFile file(path);
    produce(samples, writes, date, path, [&file](const QByteArray &piece) { file.write(piece); });
    file.commit();
}

} // namespace recording
