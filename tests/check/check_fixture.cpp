// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The port check's prepared machines.
#include "check_fixture.h"

#include "check/check_report.h"
#include "check/port_check.h"
#include "check/shown_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace check_fixture {

// A user anna (uid 1000) whose session has only her own group.
const QStringList kAnna{
    "proc/self/status=Name:\tvelkan\nUid:\t1000\t1000\t1000\t1000\nGid:\t1000\t1000\t1000\t1000\nGroups:\t1000 \n",
    "etc/passwd=root:x:0:0:root:/root:/bin/bash\nanna:x:1000:1000:Anna:/home/anna:/bin/bash\n",
    "etc/group=root:x:0:\nlp:x:7:\nanna:x:1000:\n",
    "proc/modules=ppdev 24576 0 - Live 0x0\nparport_pc 40960 0 - Live 0x0\nparport 73728 2 ppdev,parport_pc, Live 0x0\n",
};

// A port the kernel drives at 0x378 with interrupt 7, its device given to lp.
QStringList port0(const QString &device)
{
    return {"proc/sys/dev/parport/parport0/base-addr=888\t1912\n", "proc/sys/dev/parport/parport0/irq=7\n",
            "proc/sys/dev/parport/parport0/dma=-1\n", "proc/sys/dev/parport/parport0/modes=PCSPP,TRISTATE,EPP\n",
            "proc/sys/dev/parport/parport0/devices/active=none\n", device};
}

// Builds the tree: "path=text" a file (written as UTF-8, or byte for byte
// where the text begins "latin1:"), "path->target" a link, "path/" a folder,
// "path|fifo" a FIFO.
void build(const QString &root, const QStringList &entries)
{
    for (const QString &entry : entries) {
        if (const qsizetype arrow = entry.indexOf(QStringLiteral("->")); arrow > 0) {
            const QString path = root + u'/' + entry.left(arrow);
            QDir().mkpath(QFileInfo(path).path());
            QVERIFY(QFile::link(entry.mid(arrow + 2), path) || ::symlink(qPrintable(entry.mid(arrow + 2)), qPrintable(path)) == 0);
        } else if (const qsizetype equals = entry.indexOf(u'='); equals > 0) {
            const QString path = root + u'/' + entry.left(equals);
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QString text = entry.mid(equals + 1);
            file.write(text.startsWith(QLatin1String("latin1:")) ? text.mid(7).toLatin1() : text.toUtf8());
        } else if (entry.endsWith(QStringLiteral("|fifo"))) {
            const QString path = root + u'/' + entry.chopped(5);
            QDir().mkpath(QFileInfo(path).path());
            QCOMPARE(::mkfifo(qPrintable(path), 0600), 0);
        } else if (entry.endsWith(u'/')) {
            QVERIFY(QDir().mkpath(root + u'/' + entry));
        } else {
            QFAIL(qPrintable("a fixture entry of no kind: " + entry));
        }
    }
}



Checked runCheck(const QStringList &entries, const QStringList &devices)
{
    QTemporaryDir root;
    build(root.path(), entries);
    const FixtureDevices machine(root.path(), devices);
    const check::Report report = check::PortCheck(machine).run();
    const std::string text = check::reportText(report);
    return {QString::fromStdString(text), report.status(), report.portHardwareSeen,
            QString::fromStdString(check::findingsText(report)), QByteArray::fromStdString(text)};
}

// Whether one line of `text` starts with `line`, the spaces that align the
// facts counted as one.
bool hasLine(const QString &text, const QString &line)
{
    QString aligned = text;
    aligned.replace(QRegularExpression(QStringLiteral(":  +")), QStringLiteral(": "));
    const QStringList lines = aligned.split(u'\n');
    return std::any_of(lines.begin(), lines.end(), [&line](const QString &l) { return l.trimmed().startsWith(line); });
}

// What a terminal must never get: bytes that are no UTF-8, a control
// character other than the line ends, a line beyond its bound. Empty when
// the report has none of them.
QString terminalTrouble(const QByteArray &raw)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(raw);
    if (decoder.hasError())
        return QStringLiteral("invalid UTF-8");
    for (const QChar c : text)
        if ((c.unicode() < 0x20 && c != u'\n') || (c.unicode() >= 0x7f && c.unicode() <= 0x9f))
            return QStringLiteral("the control character U+%1").arg(c.unicode(), 4, 16, QChar(u'0'));
    for (const QString &line : text.split(u'\n'))
        if (std::size_t(line.size()) > check::kMostLine + 1)
            return QStringLiteral("a line of %1 characters").arg(line.size());
    return {};
}

// Entries with the one whose path is `path` left out or replaced by `entry`.
QStringList replaced(QStringList entries, const QString &path, const QString &entry)
{
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&path](const QString &e) {
                                     return e.startsWith(path + u'=') || e.startsWith(path + QLatin1String("->")) ||
                                            e == path + u'/';
                                 }),
                  entries.end());
    if (!entry.isEmpty())
        entries.append(entry);
    return entries;
}

} // namespace check_fixture
