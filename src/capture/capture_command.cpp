// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
#include "capture/capture_command.h"

#include "capture/capture.h"
#include "port/port_choice.h"
#include "recording/files/atomic_file.h"
#include "recording/files/change_csv_writer.h"
#include "recording/files/sr_writer.h"
#include "recording/files/vcd_writer.h"

#include <QDateTime>
#include <QString>
#include <chrono>
#include <csignal>
#include <thread>

namespace capture {

namespace {

// Written only by the signal handler and polled by capture(); volatile sig_atomic_t lets the loop
// see the handler's write.
volatile std::sig_atomic_t g_interrupted = 0;

void interrupted(int) { g_interrupted = 1; }

// SIGINT and SIGTERM end the capture early while it runs; the previous
// handlers come back afterwards.
class Interruption {
public:
    Interruption()
    {
        // Cleared on each construction, so an interrupt from an earlier capture in the same
        // process does not stop this one.
        g_interrupted = 0;
        // Zero-initialised, so sa_flags is empty and the mask blocks nothing extra while the
        // handler runs.
        struct sigaction action {};
        action.sa_handler = interrupted;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &m_int);
        ::sigaction(SIGTERM, &action, &m_term);
    }
    Interruption(const Interruption &) = delete;
    Interruption &operator=(const Interruption &) = delete;
    ~Interruption()
    {
        ::sigaction(SIGINT, &m_int, nullptr);
        ::sigaction(SIGTERM, &m_term, nullptr);
    }

private:
    struct sigaction m_int {};
    struct sigaction m_term {};
};

// Only the two early endings add a note to the summary line; the other endings add nothing.
std::string endingNote(Ending ending)
{
    switch (ending) {
    case Ending::BufferFull:
        return " (vorzeitig beendet: der Puffer war voll)";
    case Ending::Cancelled:
        return " (abgebrochen)";
    case Ending::Complete:
    case Ending::TimedOut:
    case Ending::Failed:
        break;
    }
    return {};
}

// Interruption is declared after the Capture, so the old handlers come back before the Capture is
// destroyed.
std::unique_ptr<CaptureResult> capture(port::Backend &backend, const Settings &settings)
{
    Capture running(backend, settings);
    const Interruption interruption;
    // Polls every 20 ms; an interrupt only asks the loop to stop, so the phase still reaches Done
    // and result() keeps what came after the trigger.
    while (running.phase() != Phase::Done) {
        if (g_interrupted)
            running.stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return running.result();
}

} // namespace

std::string summaryText(const Summary &summary, const std::string &output)
{
    return "velkan: " + summaryFigures(summary) + " → " + output;
}

std::string timeText(std::int64_t us)
{
    QString text;
    // 999 gives "999 µs", 3775 gives "3.775 ms", 2000000 gives "2.000 s" before the trimming
    // below.
    if (us < 1000)
        text = QString::number(us) + QStringLiteral(" µs");
    else if (us < 1'000'000)
        text = QString::number(double(us) / 1e3, 'f', 3) + QStringLiteral(" ms");
    else
        text = QString::number(double(us) / 1e6, 'f', 3) + QStringLiteral(" s");
    // Without the zeros after the last digit that counts: "100 ms", "3,775 ms".
    if (text.contains(QLatin1Char('.'))) {
        // end walks back from the space before the unit over trailing zeros, then over a dot left
        // with nothing after it: "1.250 ms" becomes "1.25 ms", "100.000 ms" becomes "100 ms".
        const qsizetype unit = text.indexOf(QLatin1Char(' '));
        qsizetype end = unit;
        while (text[end - 1] == QLatin1Char('0'))
            --end;
        if (text[end - 1] == QLatin1Char('.'))
            --end;
        text.remove(end, unit - end);
    }
    // The point turns into the decimal comma only after the trimming, which searches for the
    // point.
    return text.replace(QLatin1Char('.'), QLatin1Char(',')).toStdString();
}

std::string summaryFigures(const Summary &summary)
{
    // Edges and gaps take the singular only for exactly one; the longest gap is named only when
    // there is a gap.
    std::string text = timeText(summary.durationUs) + " erfasst, " +
                       std::to_string(summary.readingsPerSecond) + " Abtastungen/s, " +
                       std::to_string(summary.edges) + (summary.edges == 1 ? " Flanke, " : " Flanken, ") +
                       std::to_string(summary.gaps) + (summary.gaps == 1 ? " Lücke" : " Lücken");
    if (summary.gaps > 0)
        text += ", die längste " + timeText(summary.longestGapUs);
    return text + endingNote(summary.ending);
}

void saveResult(const CaptureResult &result, const Request &request)
{
    const QString path = QString::fromStdString(request.output);
    // One timestamp taken before the switch serves whichever file kind is written.
    const QDateTime now = QDateTime::currentDateTime();
    switch (request.kind) {
    case FileKind::Vcd:
        recording::saveVcd(path, result, result.writes(), now, &result.gaps());
        break;
    case FileKind::Sr:
        recording::saveSr(path, result, result.gaps(), result.medianRateHz(), result.summary().durationUs, now);
        break;
    case FileKind::Csv:
        recording::saveChangeCsv(path, result, result.gaps());
        break;
    }
}

int runCaptureCommand(const std::string &portSetting, const OptionValues &values, std::FILE *out, std::FILE *err)
{
    std::string error;
    // A bad option ends with 2 before any port is opened.
    const auto request = parseRequest(values, error);
    if (!request) {
        std::fprintf(err, "velkan: %s (velkan --help zeigt die Optionen)\n", error.c_str());
        return 2;
    }
    port::PortChoice choice = port::choosePort(portSetting);
    // The port's message goes to err whether or not a backend was found.
    std::fprintf(err, "%s\n", choice.message.c_str());
    if (!choice.backend)
        return 1;
    // The probe is made and dropped at once; a folder or name that cannot be written throws here
    // and ends with 1 before the capture has run.
    try {
        // The file's folder and name are tried before the capture, not after it.
        const recording::AtomicFile probe(QString::fromStdString(request->output));
    } catch (const recording::SaveError &failure) {
        std::fprintf(err, "velkan: %s\n", failure.what());
        return 1;
    }
    const auto result = capture(*choice.backend, request->settings);
    const Summary &summary = result->summary();
    if (!summary.realtimeNote.empty())
        std::fprintf(err, "velkan: %s\n", summary.realtimeNote.c_str());
    if (summary.ending == Ending::Failed) {
        // The hint to read only the status lines is added only when all lines were asked for and
        // the port cannot read its data lines.
        const bool turnable = request->settings.lines != Lines::All || choice.backend->canReadData();
        std::fprintf(err, "velkan: %s%s\n", summary.error.c_str(),
                     turnable ? "" : "; --lines=status liest nur die Statusleitungen");
        return 1;
    }
    // A negative trigger time means the trigger never came, so nothing is saved: a full buffer
    // ends with 1, cancelling or the timeout with 3.
    if (summary.triggerUs < 0) {
        if (summary.ending == Ending::BufferFull)
            std::fprintf(err, "velkan: Der Puffer war vor dem Auslöser voll; keine Datei geschrieben\n");
        else if (summary.ending == Ending::Cancelled)
            std::fprintf(err, "velkan: Abgebrochen, bevor der Auslöser kam; keine Datei geschrieben\n");
        else
            std::fprintf(err, "velkan: Der Auslöser kam nicht innerhalb von %s; keine Datei geschrieben\n",
                         timeText(request->settings.timeoutUs).c_str());
        return summary.ending == Ending::BufferFull ? 1 : 3;
    }
    try {
        saveResult(*result, *request);
    } catch (const recording::SaveError &failure) {
        std::fprintf(err, "velkan: %s\n", failure.what());
        return 1;
    }
    // The summary reaches out only after the file has been saved.
    std::fprintf(out, "%s\n", summaryText(summary, request->output).c_str());
    return 0;
}

} // namespace capture
