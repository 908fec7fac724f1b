// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// A capture's .sr and .vcd files read back by sigrok-cli, the program they
// are for: the probes' names and rate, every sample's levels with BUSY's
// inverted bit and the gap probe, the data pins through the parallel
// decoder, and the .vcd's gap wire; PulseView, where installed, loads the .sr.
#include "recording/files/sr_writer.h"
#include "recording/files/vcd_writer.h"

#include <QDateTime>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

namespace {

using recording::Sample;

// Three states: ERROR high, BUSY low, data 0x01; then ERROR low, BUSY high,
// data 0; then ERROR and BUSY high, data 0x81. No reading from 60 to 80 µs.
std::vector<Sample> fixture()
{
    return {{0, 0, 0x88, 0x01}, {25, 0, 0x00, 0x00}, {50, 0, 0x08, 0x81}};
}

recording::GapList fixtureGaps()
{
    recording::GapList gaps;
    gaps.add({60, 80});
    return gaps;
}

// Debian 12's sigrok-cli aborts in Python's finalization after a decoder ran
// (a reference count fault of libsigrokdecode), once its output is out; with
// `decoder` that abort is not held against the file.
QString sigrok(const QStringList &arguments, bool decoder = false)
{
    QProcess process;
    process.start(QStringLiteral("sigrok-cli"), arguments);
    const bool finished = process.waitForFinished(60'000);
    const bool crashedAtExit = decoder && process.exitStatus() == QProcess::CrashExit;
    if (!finished || (!crashedAtExit && (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)))
        return QStringLiteral("sigrok-cli failed: ") + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// "-O bits": each probe's samples as 0 and 1, in lines of "name:bits".
QMap<QString, QString> bitsOf(const QString &text)
{
    QMap<QString, QString> bits;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0 && !line.startsWith(QLatin1String("libsigrok")))
            bits[line.left(colon)] += line.mid(colon + 1).remove(QLatin1Char(' '));
    }
    return bits;
}

} // namespace

class TestSigrokRoundTrip : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("sigrok-cli")).isEmpty())
            QSKIP("sigrok-cli is not installed");
    }

    void srNamesRateAndUnitSize()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("c.sr"));
        const auto samples = fixture();
        recording::saveSr(path, recording::SampleSpan(samples), fixtureGaps(), 100'000, 100, QDateTime::currentDateTime());
        const QString shown = sigrok({QStringLiteral("-i"), path, QStringLiteral("--show")});
        QVERIFY2(shown.contains(QLatin1String("Samplerate: 100000")), qPrintable(shown));
        QVERIFY(shown.contains(QLatin1String("Channels: 14")));
        for (const QString &name : recording::srProbeNames(recording::SampleSpan(samples).columns()))
            QVERIFY2(shown.contains(QStringLiteral("- ") + name + QStringLiteral(": logic")), qPrintable(name));
        QVERIFY(shown.contains(QLatin1String("Logic unitsize: 2")));
        QVERIFY(shown.contains(QLatin1String("Logic sample count: 11")));
    }

    void srSamplesLevels_data()
    {
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QString>("levels"); // at 0, 10, … 100 µs
        QTest::newRow("ERROR as read") << "pin15_ERROR" << "11100111111";
        QTest::newRow("BUSY, its bit inverted") << "pin11_BUSY" << "00011111111";
        QTest::newRow("D0") << "pin2_D0" << "11100111111";
        QTest::newRow("D7") << "pin9_D7" << "00000111111";
        QTest::newRow("gap, inside only") << "gap" << "00000001000";
    }
    void srSamplesLevels()
    {
        QFETCH(QString, probe);
        QFETCH(QString, levels);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("c.sr"));
        const auto samples = fixture();
        recording::saveSr(path, recording::SampleSpan(samples), fixtureGaps(), 100'000, 100, QDateTime::currentDateTime());
        const auto bits = bitsOf(sigrok({QStringLiteral("-i"), path, QStringLiteral("-O"), QStringLiteral("bits")}));
        QCOMPARE(bits.value(probe), levels);
    }

    void srDataPinsThroughParallelDecoder()
    {
        std::vector<Sample> samples;
        for (int i = 0; i < 10; ++i)
            samples.push_back({i * 10, 0, 0x7F, std::int16_t(i * 17)});
        // The decoder gives a word once the next begins.
        samples.push_back({95, 0, 0x7F, 0});
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("count.sr"));
        recording::saveSr(path, recording::SampleSpan(samples), {}, 1'000'000, 100, QDateTime::currentDateTime());
        QString pins = QStringLiteral("parallel");
        for (int bit = 0; bit < 8; ++bit)
            pins += QStringLiteral(":d%1=pin%2_D%1").arg(bit).arg(bit + 2);
        const QString words = sigrok({QStringLiteral("-i"), path, QStringLiteral("-P"), pins}, true);
        QStringList seen;
        for (const QString &line : words.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (line.startsWith(QLatin1String("parallel-1: ")))
                seen << line.section(QLatin1Char(' '), -1);
        QStringList expected;
        for (int i = 1; i < 10; ++i)
            expected << QStringLiteral("%1").arg(i * 17, 2, 16, QLatin1Char('0'));
        QCOMPARE(seen.join(QLatin1Char(' ')), expected.join(QLatin1Char(' ')));
    }

    // On the offscreen platform PulseView logs the logic packets it loaded:
    // all 11 samples of 2 bytes, in one packet.
    void pulseViewLoadsTheSr()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pulseview")).isEmpty())
            QSKIP("PulseView is not installed");
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("c.sr"));
        const auto samples = fixture();
        recording::saveSr(path, recording::SampleSpan(samples), fixtureGaps(), 100'000, 100, QDateTime::currentDateTime());
        QProcess pulseview;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Its settings go to the test's folder, not to the user's.
        environment.insert(QStringLiteral("HOME"), folder.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.path());
        pulseview.setProcessEnvironment(environment);
        pulseview.setProcessChannelMode(QProcess::MergedChannels);
        pulseview.start(QStringLiteral("pulseview"), {QStringLiteral("-l"), QStringLiteral("4"), QStringLiteral("-D"), path});
        // It stays open with the file loaded; it is ended once the log says so.
        QString log;
        QTRY_VERIFY_WITH_TIMEOUT((log += QString::fromUtf8(pulseview.readAll()),
                                  log.contains(QLatin1String("Received SR_DF_END packet")) ||
                                      pulseview.state() == QProcess::NotRunning),
                                 60'000);
        pulseview.kill();
        pulseview.waitForFinished();
        QVERIFY2(log.contains(QLatin1String("Received SR_DF_LOGIC packet (22 bytes, unitsize = 2)")), qPrintable(log));
    }

    // sigrok makes one sample per µs of the .vcd: the gap wire is 1 from 60 to 79.
    void vcdGapWire()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("c.vcd"));
        const auto samples = fixture();
        const recording::GapList gaps = fixtureGaps();
        recording::saveVcd(path, recording::SampleSpan(samples), {}, QDateTime::currentDateTime(), &gaps);
        const auto bits = bitsOf(sigrok({QStringLiteral("-I"), QStringLiteral("vcd"), QStringLiteral("-i"), path,
                                         QStringLiteral("-O"), QStringLiteral("bits")}));
        const QString gap = bits.value(QStringLiteral("gap"));
        QCOMPARE(gap.indexOf(QLatin1Char('1')), 60);
        QCOMPARE(gap.count(QLatin1Char('1')), 20);
        const QString error = bits.value(QStringLiteral("pin15_ERROR"));
        QCOMPARE(error.indexOf(QLatin1Char('0')), 25);
        QCOMPARE(error.indexOf(QLatin1Char('1'), 25), 50);
    }
};

QTEST_GUILESS_MAIN(TestSigrokRoundTrip)
#include "tst_sigrok_round_trip.moc"
