// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// The command line: which argument lists (what Qt left of them) run the tool,
// ask for help or the version, or are refused with one line; and which ask for
// help or the version before Qt has started.
#include "options.h"

#include <QTest>

// Registers Options::Action with Qt's meta-type system, so QTest::addColumn and QFETCH below can
// carry it as a column type.
Q_DECLARE_METATYPE(Options::Action)

class TestOptions : public QObject {
    Q_OBJECT

private slots:
    // Each row is a list as Qt leaves it, with the action parseOptions must choose and, for runs,
    // the port and trace it must set.
    void parse_data();
    void parse();
    void early_data();
    void early();
    void withoutQt_data();
    void withoutQt();
    void helpNamesEveryOption();
};

void TestOptions::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Options::Action>("action");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("trace");
    QTest::addColumn<QString>("errorNames"); // a text the error line must contain

    using A = Options::Action;
    // With nothing given, the tool runs with port "auto" and trace off; later rows expect these
    // same defaults wherever they set nothing.
    QTest::newRow("no arguments: auto, no trace") << QStringList{} << A::Run << "auto" << false
                                                  << "";
    QTest::newRow("--port=auto") << QStringList{"--port=auto"} << A::Run << "auto" << false << "";
    QTest::newRow("--port=sim") << QStringList{"--port=sim"} << A::Run << "sim" << false << "";
    QTest::newRow("--port=loopback") << QStringList{"--port=loopback"} << A::Run << "loopback"
                                     << false << "";
    QTest::newRow("--port=/dev/parport1")
        << QStringList{"--port=/dev/parport1"} << A::Run << "/dev/parport1" << false << "";
    // Options are read left to right, so a second --port replaces the first: "/dev/parport1" then
    // "sim" ends with "sim".
    QTest::newRow("last --port wins") << QStringList{"--port=/dev/parport1", "--port=sim"}
                                      << A::Run << "sim" << false << "";
    QTest::newRow("--trace") << QStringList{"--trace"} << A::Run << "auto" << true << "";
    QTest::newRow("--trace with a port") << QStringList{"--port=sim", "--trace"} << A::Run << "sim"
                                         << true << "";

    // In error rows, the port and trace columns are filler: parse() returns before comparing them.
    QTest::newRow("--port=bogus") << QStringList{"--port=bogus"} << A::Error << "" << false
                                  << "'bogus'";
    // An empty value after "=" is still refused, with a message that says the port is unknown
    // rather than quoting an empty value.
    QTest::newRow("--port= empty") << QStringList{"--port="} << A::Error << "" << false
                                   << "unbekannter Port";
    // A bare --port at the end has nothing to take, while the next row shows that a following word
    // becomes its value.
    QTest::newRow("--port without value") << QStringList{"--port"} << A::Error << "" << false
                                          << "--port braucht einen Wert";
    QTest::newRow("--port with the value apart") << QStringList{"--port", "sim"} << A::Run << "sim"
                                                 << false << "";
    QTest::newRow("--port with a device apart, then --trace")
        << QStringList{"--port", "/dev/parport1", "--trace"} << A::Run << "/dev/parport1" << true
        << "";
    QTest::newRow("--port with a bad value apart") << QStringList{"--port", "bogus"} << A::Error
                                                   << "" << false << "'bogus'";
    // A following word that starts with dashes is not taken as the value; the error quotes it
    // instead.
    QTest::newRow("--port takes no option as its value")
        << QStringList{"--port", "--trace"} << A::Error << "" << false << "'--trace'";
    QTest::newRow("unknown --foo") << QStringList{"--foo"} << A::Error << "" << false << "'--foo'";
    // --trace takes no value, so the whole "--trace=1" is quoted as unknown.
    QTest::newRow("--trace with a value") << QStringList{"--trace=1"} << A::Error << "" << false
                                          << "'--trace=1'";
    QTest::newRow("stray positional") << QStringList{"stray"} << A::Error << "" << false
                                      << "'stray'";
    // One bad word makes the whole list an error, even after good options.
    QTest::newRow("error after good options") << QStringList{"--port=sim", "--trace", "--foo"}
                                              << A::Error << "" << false << "'--foo'";

    // Qt has taken its own options out before; what it left is not ours.
    QTest::newRow("an option Qt left") << QStringList{"-platform"} << A::Error << ""
                                       << false << "'-platform'";
    // Qt's options must already be gone; anything left over is quoted by its first word.
    QTest::newRow("Qt left -style Fusion") << QStringList{"-style", "Fusion"} << A::Error << ""
                                           << false << "'-style'";
    // Qt reads its options only with the value apart, so the error shows that form.
    QTest::newRow("--platform=offscreen is refused with a hint")
        << QStringList{"--platform=offscreen"} << A::Error << "" << false << "-platform offscreen";

    // Help and version rows still expect the defaults, since parse() compares port and trace for
    // every action except Error.
    QTest::newRow("--help") << QStringList{"--help"} << A::Help << "auto" << false << "";
    QTest::newRow("-h") << QStringList{"-h"} << A::Help << "auto" << false << "";
    // Reading stops at --help, so the "--foo" after it is never reported.
    QTest::newRow("--help before a bad option") << QStringList{"--help", "--foo"} << A::Help
                                                << "auto" << false << "";
    QTest::newRow("--version") << QStringList{"--version"} << A::Version << "auto" << false << "";
    QTest::newRow("--check") << QStringList{"--check"} << A::Check << "auto" << false << "";
    // Unlike --help, --check does not stop the reading: the later "--trase" still makes it an
    // error, and the next row shows a later --help still wins.
    QTest::newRow("--check reads on: a mistyped option after it")
        << QStringList{"--check", "--trase"} << A::Error << "" << false << "'--trase'";
    QTest::newRow("--check with --help after it") << QStringList{"--check", "--help"} << A::Help
                                                  << "auto" << false << "";
}

void TestOptions::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(Options::Action, action);
    QFETCH(QString, port);
    QFETCH(bool, trace);
    QFETCH(QString, errorNames);

    // parseOptions takes std::string words, so each QString is converted to its UTF-8 bytes first.
    std::vector<std::string> list;
    for (const QString &argument : arguments)
        list.push_back(argument.toStdString());
    const Options options = parseOptions(list);

    QCOMPARE(options.action, action);
    // An error must be exactly one line that starts with "velkan: " and holds the row's text; port
    // and trace are not checked then.
    if (action == Options::Action::Error) {
        const QString error = QString::fromStdString(options.error);
        QVERIFY2(error.startsWith(QStringLiteral("velkan: ")), qPrintable(error));
        QVERIFY2(error.contains(errorNames), qPrintable(error));
        QVERIFY2(!error.contains(u'\n'), qPrintable(error));
        return;
    }
    // Any other action must leave the error empty.
    QVERIFY(options.error.empty());
    QCOMPARE(QString::fromStdString(options.port), port);
    QCOMPARE(options.trace, trace);
}

void TestOptions::early_data()
{
    // earlyOptions sees the whole list before Qt has removed anything, so Qt's options and unknown
    // words are mixed in.
    QTest::addColumn<QStringList>("arguments"); // as given, Qt's options still among them
    QTest::addColumn<Options::Action>("action");

    using A = Options::Action;
    QTest::newRow("nothing asked") << QStringList{"--port=sim", "-style", "Fusion"} << A::Run;
    QTest::newRow("--help among Qt's options")
        << QStringList{"-platform", "offscreen", "--help"} << A::Help;
    // An unknown word before -h does not stop the search for help.
    QTest::newRow("-h after an unknown option") << QStringList{"--foo", "-h"} << A::Help;
    QTest::newRow("--version") << QStringList{"--port", "sim", "--version"} << A::Version;
    // The first request found decides: "--version" before "--help" gives Version.
    QTest::newRow("the first one counts") << QStringList{"--version", "--help"} << A::Version;
    // Only the exact word counts, so "--help=1" asks for nothing and the result is Run.
    QTest::newRow("--help=1 is no help") << QStringList{"--help=1"} << A::Run;
    QTest::newRow("--check among other options") << QStringList{"--port=sim", "--check"} << A::Check;
    QTest::newRow("--help before --check") << QStringList{"--help", "--check"} << A::Help;
}

void TestOptions::early()
{
    QFETCH(QStringList, arguments);
    QFETCH(Options::Action, action);

    std::vector<std::string> list;
    for (const QString &argument : arguments)
        list.push_back(argument.toStdString());
    // earlyOptions never reads --port: "nothing asked" passes "--port=sim", yet the port must stay
    // "auto".
    const Options options = earlyOptions(list);
    QCOMPARE(options.action, action);
    QCOMPARE(QString::fromStdString(options.port), QStringLiteral("auto"));
}

void TestOptions::withoutQt_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Each row gives the full list and the words that must remain, in order, after Qt's options
    // and their values are removed.
    QTest::addColumn<QStringList>("left"); // what is the tool's to read

    QTest::newRow("ours only") << QStringList{"--port=sim", "--trace"} << QStringList{"--port=sim", "--trace"};
    QTest::newRow("Qt's with their values")
        << QStringList{"-platform", "xcb", "-display", ":9", "-style", "Fusion", "-reverse", "--port", "sim"}
        << QStringList{"--port", "sim"};
    // Qt also accepts its options with two dashes when the value is a separate word, so
    // "--platform offscreen" is removed and only "--bogus" remains.
    QTest::newRow("two dashes are Qt's too") << QStringList{"--platform", "offscreen", "--bogus"}
                                             << QStringList{"--bogus"};
    QTest::newRow("-style=Fusion is Qt's") << QStringList{"-style=Fusion"} << QStringList{};
    // The joined "=" form with two dashes is not Qt's, so it stays for the tool to refuse with its
    // hint.
    QTest::newRow("--platform=offscreen is not: Qt wants the value apart")
        << QStringList{"--platform=offscreen"} << QStringList{"--platform=offscreen"};
    // -title takes the next word as its value whatever it looks like, so "--bogus" is removed with
    // it.
    QTest::newRow("a value that looks like an option is the value")
        << QStringList{"-title", "--bogus", "--port=sim"} << QStringList{"--port=sim"};
    // A Qt option at the end with no value is simply dropped, and nothing before it is lost.
    QTest::newRow("a value missing at the end") << QStringList{"--trace", "-platform"} << QStringList{"--trace"};
    // An unknown single-dash word takes no value, so "Fusion" stays with it.
    QTest::newRow("an unknown option stays") << QStringList{"-stile", "Fusion"} << QStringList{"-stile", "Fusion"};
}

void TestOptions::withoutQt()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, left);
    std::vector<std::string> given;
    for (const QString &argument : arguments)
        given.push_back(argument.toStdString());
    QStringList result;
    // The words are converted back and compared as a list, so both order and count must match.
    for (const std::string &argument : withoutQtOptions(given))
        result << QString::fromStdString(argument);
    QCOMPARE(result, left);
}

void TestOptions::helpNamesEveryOption()
{
    const QString help = QString::fromStdString(helpText());
    // Help must list every value form of --port, including the separate "--port WERT" form, the
    // tool's flags, and the Qt options -platform and -display.
    for (const char *option : {"--port=auto", "--port=sim", "--port=loopback", "--port=/dev/parportN",
                               "--port WERT", "--trace", "--check", "-h, --help", "--version", "-platform", "-display"})
        QVERIFY2(help.contains(QLatin1String(option)), option);
    // The text ends with a newline, so printing it puts the prompt on its own line.
    QVERIFY(help.endsWith(u'\n'));
}

// The functions under test need no window, so the test runs without a GUI application object.
QTEST_GUILESS_MAIN(TestOptions)
#include "tst_options.moc"
