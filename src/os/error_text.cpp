// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers

// The errno table: every error that opening a device (open, fstat), the
// ppdev ioctls the tool uses (PPEXCL, PPCLAIM, PPSETMODE, PPGETMODES,
// PPDATADIR, PPWDATA, PPRDATA, PPWCONTROL, PPRCONTROL, PPRSTATUS, PPCLRIRQ),
// saving a file (open, read, write, fsync, fchown, fchmod, close, readlink,
// rename, mkdir) and writing the trace can return, in German.
#include "os/error_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>

namespace os {

namespace {

// One errno value with its symbolic name and its German text.
struct ErrorEntry {
    int error;
    std::string_view name;
    std::string_view text;
};

// Searched front to back by value; an errno missing here still gets a name and a text, only
// generic ones.
constexpr std::array kErrors{
    ErrorEntry{EPERM, "EPERM", "Vorgang nicht erlaubt"},
    ErrorEntry{ENOENT, "ENOENT", "Datei oder Verzeichnis nicht vorhanden"},
    ErrorEntry{EINTR, "EINTR", "Systemaufruf unterbrochen"},
    ErrorEntry{EIO, "EIO", "Ein-/Ausgabefehler"},
    ErrorEntry{ENXIO, "ENXIO", "Gerät oder Adresse nicht vorhanden"},
    ErrorEntry{EAGAIN, "EAGAIN", "vorübergehend nicht verfügbar"},
    ErrorEntry{ENOMEM, "ENOMEM", "nicht genügend Speicher"},
    ErrorEntry{EACCES, "EACCES", "Zugriff verweigert"},
    ErrorEntry{EFAULT, "EFAULT", "ungültige Adresse"},
    ErrorEntry{EBUSY, "EBUSY", "Gerät belegt"},
    ErrorEntry{ENODEV, "ENODEV", "Gerät nicht vorhanden"},
    ErrorEntry{ENOTDIR, "ENOTDIR", "ein Teil des Pfades ist kein Verzeichnis"},
    ErrorEntry{EISDIR, "EISDIR", "ist ein Verzeichnis"},
    ErrorEntry{EINVAL, "EINVAL", "ungültiges Argument"},
    ErrorEntry{ENFILE, "ENFILE", "zu viele offene Dateien im System"},
    ErrorEntry{EMFILE, "EMFILE", "zu viele offene Dateien"},
    ErrorEntry{ENOTTY, "ENOTTY", "Gerät versteht den Steuerbefehl nicht"},
    ErrorEntry{ETXTBSY, "ETXTBSY", "Programmdatei belegt"},
    ErrorEntry{EROFS, "EROFS", "Dateisystem nur lesbar"},
    ErrorEntry{ENAMETOOLONG, "ENAMETOOLONG", "Dateiname zu lang"},
    ErrorEntry{ELOOP, "ELOOP", "zu viele Ebenen symbolischer Verknüpfungen"},
    ErrorEntry{EOVERFLOW, "EOVERFLOW", "Wert zu groß für den Datentyp"},
    ErrorEntry{EBADF, "EBADF", "ungültiger Dateideskriptor"},
    ErrorEntry{EEXIST, "EEXIST", "Datei existiert bereits"},
    ErrorEntry{EXDEV, "EXDEV", "Verknüpfung über Dateisysteme hinweg nicht möglich"},
    ErrorEntry{EFBIG, "EFBIG", "Datei zu groß"},
    ErrorEntry{ENOSPC, "ENOSPC", "kein Platz mehr auf dem Datenträger"},
    ErrorEntry{EDQUOT, "EDQUOT", "Speicherkontingent überschritten"},
    ErrorEntry{EMLINK, "EMLINK", "zu viele Verknüpfungen"},
    ErrorEntry{EPIPE, "EPIPE", "Gegenseite geschlossen"},
    ErrorEntry{ENOTEMPTY, "ENOTEMPTY", "Verzeichnis nicht leer"},
    ErrorEntry{ENOSYS, "ENOSYS", "Funktion nicht implementiert"},
    ErrorEntry{ESTALE, "ESTALE", "veraltete Dateizugriffsnummer"},
    ErrorEntry{ECONNRESET, "ECONNRESET", "Verbindung von der Gegenseite zurückgesetzt"},
    ErrorEntry{ENOTSUP, "ENOTSUP", "Vorgang nicht unterstützt"},
};

// The pointer is into the static table and stays valid for the whole run; nullptr where the value
// is not listed.
const ErrorEntry *find(int error)
{
    const auto found = std::find_if(kErrors.begin(), kErrors.end(),
                                    [error](const ErrorEntry &entry) { return entry.error == error; });
    return found == kErrors.end() ? nullptr : &*found;
}

} // namespace

// An unlisted value is named by its number, e.g. 9999 gives "errno 9999".
std::string errorName(int error)
{
    if (const ErrorEntry *entry = find(error))
        return std::string(entry->name);
    return "errno " + std::to_string(error);
}

// Always "text (NAME)": EACCES gives "Zugriff verweigert (EACCES)", an unlisted 9999 gives
// "Systemfehler (errno 9999)".
std::string errorText(int error)
{
    const ErrorEntry *entry = find(error);
    // The generic text stands in for any value the table lacks, so the caller always gets a
    // readable message.
    const std::string_view text = entry ? entry->text : std::string_view("Systemfehler");
    return std::string(text) + " (" + errorName(error) + ")";
}

} // namespace os
