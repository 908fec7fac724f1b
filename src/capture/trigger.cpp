// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "capture/trigger.h"

#include "port/connector.h"

#include <charconv>

namespace capture {

namespace {

// Indexes kPins by pin minus one, so callers must pass a pin that pinBit accepted; pin 2 reads
// entry 1.
bool invertedPin(int pin) { return port::kPins[std::size_t(pin - 1)].inverted; }

// "pinN" → N, for an input pin; nullopt otherwise.
std::optional<int> pinNumber(std::string_view text)
{
    // The name must start with exactly "pin", so "Pin3" or "p3" fails here.
    if (text.substr(0, 3) != "pin")
        return std::nullopt;
    int pin = 0;
    const auto digits = text.substr(3);
    const auto [end, fault] = std::from_chars(digits.data(), digits.data() + digits.size(), pin);
    // The whole rest must be a decimal number and name an input pin, so "pin10x", "pin" and
    // "pin14" all give nullopt.
    if (digits.empty() || fault != std::errc() || end != digits.data() + digits.size() || !pinBit(pin))
        return std::nullopt;
    return pin;
}

std::optional<Trigger> parseEdge(std::string_view text, std::size_t colon, std::string &error)
{
    // The pin is checked before the edge's kind, so "pin99:up" reports the unknown pin, not the
    // unknown edge.
    const auto pin = pinNumber(text.substr(0, colon));
    const std::string_view kind = text.substr(colon + 1);
    if (!pin) {
        error = "unbekannter Pin '" + std::string(text.substr(0, colon)) +
                "': Eingänge sind pin2 bis pin9, pin10 bis pin13 und pin15";
        return std::nullopt;
    }
    Trigger trigger;
    trigger.kind = Trigger::Kind::Edge;
    trigger.mask = *pinBit(*pin);
    // The inversion is kept so that fires() judges the pin's level rather than its raw bit.
    trigger.inverted = invertedPin(*pin);
    if (kind == "rise")
        trigger.edge = Edge::Rise;
    else if (kind == "fall")
        trigger.edge = Edge::Fall;
    else if (kind == "edge")
        trigger.edge = Edge::Either;
    else {
        error = "unbekannte Flanke '" + std::string(kind) + "': erlaubt sind rise, fall und edge";
        return std::nullopt;
    }
    return trigger;
}

std::optional<Trigger> parsePattern(std::string_view text, std::string &error)
{
    Trigger trigger;
    trigger.kind = Trigger::Kind::Pattern;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view term = text.substr(0, comma);
        // The text after the comma, or nothing after the last term.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const std::size_t equals = term.find('=');
        const auto pin = pinNumber(term.substr(0, equals));
        const std::string_view level = equals == std::string_view::npos ? "" : term.substr(equals + 1);
        // A comma with nothing after it is rejected: "pin10=1," parses its one term, leaves the
        // text empty while a comma was found, and fails. The level must be exactly "0" or "1".
        if (!pin || (level != "0" && level != "1") || (comma != std::string_view::npos && text.empty())) {
            error = "unverständliche Bedingung '" + std::string(term) +
                    "': erwartet pinN:rise, pinN:fall, pinN:edge oder ein Muster wie pin10=1,pin11=0";
            return std::nullopt;
        }
        const Word bit = *pinBit(*pin);
        trigger.mask |= bit;
        // The bit is set when the asked level differs from the port's inversion: "pin11=1" on the
        // inverted BUSY pin gives true != true, so its value bit stays 0.
        if ((level == "1") != invertedPin(*pin))
            trigger.value |= bit;
    }
    return trigger;
}

} // namespace

std::optional<Word> pinBit(int pin)
{
    if (pin < 2 || pin > 15)
        return std::nullopt;
    const port::Pin &p = port::kPins[std::size_t(pin - 1)];
    // Status lines keep their bit in the low byte, data lines move up by 8 into the high byte; a
    // pin of any other register gives nullopt.
    if (p.reg == port::PinRegister::Status)
        return Word(1u << p.bit);
    if (p.reg == port::PinRegister::Data)
        return Word(1u << (p.bit + 8));
    return std::nullopt;
}

std::optional<Trigger> parseTrigger(std::string_view text, std::string &error)
{
    if (text.empty() || text == "now")
        return Trigger{};
    // A colon picks the edge form; any other text is read as a pattern.
    if (const std::size_t colon = text.find(':'); colon != std::string_view::npos)
        return parseEdge(text, colon, error);
    return parsePattern(text, error);
}

} // namespace capture
