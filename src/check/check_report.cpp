// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The text of the port check's report.
#include "check/check_report.h"

#include "check/shown_text.h"

#include <algorithm>

namespace check {

namespace {

// The width of a UTF-8 text in characters: its bytes less the continuation bytes.
std::size_t columns(const std::string &text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Every line goes out through safeLine: whatever a part from outside still
// holds, the terminal gets no control character and no line without end.
void appendLine(std::string &text, const std::string &line)
{
    text += safeLine(line) + "\n";
}

void appendFindings(std::string &text, const std::vector<Finding> &findings)
{
    for (const Finding &finding : findings) {
        appendLine(text, "  Befund: " + finding.text);
        for (const std::string &command : finding.commands)
            appendLine(text, "    Abhilfe: " + command);
    }
}

void appendBlock(std::string &text, const Block &block)
{
    appendLine(text, block.title);
    std::size_t width = 0;
    for (const Fact &fact : block.facts)
        width = std::max(width, columns(fact.label));
    for (const Fact &fact : block.facts)
        appendLine(text, "  " + fact.label + ":" + std::string(width - columns(fact.label) + 1, ' ') + fact.value);
    appendFindings(text, block.findings);
}

} // namespace

std::string reportText(const Report &report)
{
    std::string text;
    for (const Block &block : report.ports) {
        appendBlock(text, block);
        text += "\n";
    }
    appendBlock(text, report.system);
    text += "\n";
    if (report.usable()) {
        std::string devices;
        for (const std::string &device : report.usableDevices)
            devices += (devices.empty() ? "" : ", ") + device;
        appendLine(text, "Ergebnis: benutzbar: " + devices);
    } else {
        text += "Ergebnis: kein Parallelport ist für diesen Benutzer jetzt benutzbar\n"
                "Ausprobieren lässt sich Velkan auch ohne Port, auf jedem Rechner: velkan --port=sim\n";
    }
    return text;
}

std::string findingsText(const Report &report)
{
    std::string text;
    const auto add = [&text](const Block &block) {
        if (block.findings.empty())
            return;
        text += text.empty() ? "" : "\n";
        appendLine(text, block.title);
        appendFindings(text, block.findings);
    };
    for (const Block &block : report.ports)
        add(block);
    add(report.system);
    return text;
}

} // namespace check
