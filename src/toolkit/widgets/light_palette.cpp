// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The light palette's colours.
#include "toolkit/widgets/light_palette.h"

#include <array>

namespace toolkit {

namespace {

// One row for each colour role: the role and its colour for each colour group, held as QRgb so
// that the whole table can stay constexpr.
struct Colours {
    QPalette::ColorRole role;
    QRgb active; // also inactive
    QRgb disabled;
};

// Keep the count equal to the rows listed: extra value-initialised rows would carry role 0 and
// zero colours, and the loop would write them over that role.
constexpr std::array<Colours, 20> kColours{{
    {QPalette::WindowText, 0xff000000, 0xffbebebe},
    {QPalette::Button, 0xffefefef, 0xffefefef},
    {QPalette::Light, 0xffffffff, 0xffffffff},
    {QPalette::Midlight, 0xffcacaca, 0xffcacaca},
    {QPalette::Dark, 0xff9f9f9f, 0xffbebebe},
    {QPalette::Mid, 0xffb8b8b8, 0xffb8b8b8},
    {QPalette::Text, 0xff000000, 0xffbebebe},
    {QPalette::BrightText, 0xffffffff, 0xffffffff},
    {QPalette::ButtonText, 0xff000000, 0xffbebebe},
    {QPalette::Base, 0xffffffff, 0xffefefef},
    {QPalette::Window, 0xffefefef, 0xffefefef},
    {QPalette::Shadow, 0xff767676, 0xffb1b1b1},
    {QPalette::Highlight, 0xff308cc6, 0xff919191},
    {QPalette::HighlightedText, 0xffffffff, 0xffffffff},
    {QPalette::Link, 0xff0000ff, 0xff0000ff},
    {QPalette::LinkVisited, 0xffff00ff, 0xffff00ff},
    {QPalette::AlternateBase, 0xfff7f7f7, 0xfff7f7f7},
    {QPalette::ToolTipBase, 0xffffffdc, 0xffffffdc},
    {QPalette::ToolTipText, 0xff000000, 0xff000000},
    {QPalette::PlaceholderText, 0x80000000, 0x80000000},
}};

} // namespace

// Starts from a default-constructed QPalette and overwrites the table's roles in all three groups;
// roles missing from the table keep the default palette's colours.
QPalette lightPalette()
{
    QPalette palette;
    for (const Colours &colours : kColours) {
        const QColor active = QColor::fromRgba(colours.active);
        palette.setColor(QPalette::Active, colours.role, active);
        // Inactive takes the active colour, so a window looks the same whether or not it is
        // active.
        palette.setColor(QPalette::Inactive, colours.role, active);
        // fromRgba keeps the alpha byte, so a translucent entry stays translucent.
        palette.setColor(QPalette::Disabled, colours.role, QColor::fromRgba(colours.disabled));
    }
    return palette;
}

} // namespace toolkit
