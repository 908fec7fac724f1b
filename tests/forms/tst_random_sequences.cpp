// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Velkan developers
// Seeded random sequences of what a user does in the output window: keys in the
// value field, pastes, spin steps, focus moves, single bits, "Alles an" and
// "Alles aus". After every event the model in field_model.h checks the texts
// the field went through, the port, the value bar, the status, the error boxes
// and the beeps.
//
//   VELKAN_SEED=n    run this seed only (else a fixed set of seeds)
//   VELKAN_EVENTS=n  events per seed
#include "field_model.h"
#include "test_main.h"
#include "toolkit/widgets/beep.h"
#include "windows_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLocale>
#include <QRadioButton>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <optional>
#include <random>

using namespace field_model;

namespace {

constexpr std::array<std::uint32_t, 4> kSeeds{1, 2, 3, 20240229};
constexpr int kDefaultEvents = 3000;
constexpr std::array<int, 8> kBits{1, 2, 4, 8, 16, 32, 64, 128};
// The program's file name: the application's title, which captions the error boxes.
const QString kTitle = QStringLiteral("tst_random_sequences");

// Digits most of all; the rest are refused, except the signs and the German
// decimal comma, which the field admits and which make no number.
const QString kTyped = QStringLiteral("01234567890123456789012345678901234567899+-+-,,..aZxX$ü ");
const QStringList kPastePieces{"0",  "1", "2", "5", "9", "7", "00", "12", "255", "999", "$",   "x",   "X",
                               "0x", "F", "f", "a", " ", "-", "+",  ",",  "ü",   "Z",   "$FF", "x1f", ""};

enum class Kind { Type, EditKey, PasteOverAll, PasteAtCursor, SpinButton, SpinKey, Tab, ClickElsewhere,
                  SingleBit, BitArrow, AllOn, AllOff };

struct Weighted {
    Kind kind;
    int weight;
};

constexpr std::array<Weighted, 12> kKinds{{{Kind::Type, 30},
                                           {Kind::EditKey, 16},
                                           {Kind::PasteOverAll, 6},
                                           {Kind::PasteAtCursor, 4},
                                           {Kind::SpinButton, 8},
                                           {Kind::SpinKey, 8},
                                           {Kind::Tab, 6},
                                           {Kind::ClickElsewhere, 3},
                                           {Kind::SingleBit, 8},
                                           {Kind::BitArrow, 3},
                                           {Kind::AllOn, 4},
                                           {Kind::AllOff, 4}}};

struct EditKey {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char *name;
};

const std::array<EditKey, 11> kEditKeys{{{Qt::Key_Backspace, {}, "Backspace"},
                                         {Qt::Key_Delete, {}, "Delete"},
                                         {Qt::Key_Left, {}, "Left"},
                                         {Qt::Key_Right, {}, "Right"},
                                         {Qt::Key_Home, {}, "Home"},
                                         {Qt::Key_End, {}, "End"},
                                         {Qt::Key_Left, Qt::ShiftModifier, "Shift+Left"},
                                         {Qt::Key_Right, Qt::ShiftModifier, "Shift+Right"},
                                         {Qt::Key_Home, Qt::ShiftModifier, "Shift+Home"},
                                         {Qt::Key_End, Qt::ShiftModifier, "Shift+End"},
                                         {Qt::Key_A, Qt::ControlModifier, "select all"}}};

// What one event did and what it must bring.
struct Outcome {
    QString what;
    QStringList texts;                   // the texts the field must go through
    std::optional<std::int32_t> portSet; // "Alles an" / "Alles aus"
    bool refused = false;                // a key refused with a beep
};

struct Figures {
    int events = 0;
    int errorBoxes = 0;
    int beeps = 0;
    int writes = 0;
    int limited = 0; // numbers outside 0..255 set to a limit as the focus left
};

QString quoted(const QStringList &texts)
{
    QStringList each;
    for (const QString &text : texts)
        each << u'\'' + text + u'\'';
    return each.join(QStringLiteral(", "));
}

QString listed(const Writes &values)
{
    QStringList each;
    for (const std::int32_t value : values)
        each << QString::number(value);
    return each.join(u',');
}

class Sequence {
public:
    Sequence(Windows &w, std::uint32_t seed) : m_w(w), m_field(*w.ui.Ed_Eingabe), m_random(seed)
    {
        QObject::connect(&m_field, &QLineEdit::textChanged, &m_field,
                         [this](const QString &text) { m_texts.append(text); });
    }

    // Runs `count` events; returns what went wrong first, or nothing.
    [[nodiscard]] QString run(int count)
    {
        for (int i = 0; i < count; ++i) {
            const QString problem = step();
            m_figures.events = i + 1;
            if (!problem.isEmpty())
                return QStringLiteral("event %1 (%2): %3\nlast events:\n%4")
                    .arg(i + 1)
                    .arg(m_log.last(), problem, m_log.join(u'\n'));
        }
        return {};
    }

    [[nodiscard]] const Figures &figures() const { return m_figures; }

private:
    [[nodiscard]] int pick(int n) { return static_cast<int>(m_random() % static_cast<std::uint32_t>(n)); }
    template <typename List>
    [[nodiscard]] decltype(auto) pickFrom(const List &list)
    {
        return list[pick(static_cast<int>(list.size()))];
    }

    [[nodiscard]] Kind pickKind();
    [[nodiscard]] QString step();
    [[nodiscard]] Outcome act(Kind kind, const Edit &before);

    [[nodiscard]] Outcome type(const Edit &before);
    [[nodiscard]] Outcome editKey(const Edit &before);
    [[nodiscard]] Outcome paste(const Edit &before, bool overAll);
    [[nodiscard]] Outcome spin(const Edit &before, bool byKey);
    [[nodiscard]] Outcome tab(const Edit &before);
    [[nodiscard]] Outcome clickElsewhere();
    [[nodiscard]] Outcome chooseBit(const Edit &before);
    [[nodiscard]] Outcome bitArrow(const Edit &before);
    [[nodiscard]] Outcome allOnOff(const Edit &before, bool on);

    [[nodiscard]] QString check(const Edit &before, const Outcome &outcome, qsizetype callsBefore,
                                qsizetype boxesBefore, int beepsBefore);

    [[nodiscard]] bool fieldHasFocus() const { return QApplication::focusWidget() == &m_field; }
    void focusField();
    void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(6, widget->height() / 2)); }
    // The texts the field goes through as the focus leaves it for another control.
    [[nodiscard]] QStringList leaving(const QString &text);

    Windows &m_w;
    toolkit::SpinEdit &m_field;
    std::mt19937 m_random;
    Model m_model;
    QStringList m_texts; // the texts the field took during the current event, as heard
    QStringList m_log;
    Figures m_figures;
};

Kind Sequence::pickKind()
{
    int total = 0;
    for (const Weighted &k : kKinds)
        total += k.weight;
    int roll = pick(total);
    for (const Weighted &k : kKinds) {
        if (roll < k.weight)
            return k.kind;
        roll -= k.weight;
    }
    return Kind::Type;
}

// A user clicks into the field before typing into it.
void Sequence::focusField()
{
    if (fieldHasFocus())
        return;
    const QRect area = m_field.rect().adjusted(2, 2, -m_field.upButton()->width() - 2, -2);
    QTest::mouseClick(&m_field, Qt::LeftButton, {}, QPoint(area.left() + pick(area.width()), area.center().y()));
}

QStringList Sequence::leaving(const QString &text)
{
    if (!fieldHasFocus())
        return {};
    const QStringList texts = assigned(text, leftBehind(text));
    m_figures.limited += static_cast<int>(texts.size());
    return texts;
}

QString Sequence::step()
{
    const Kind kind = pickKind();
    // Keys go to the field as a user types into it: focused first.
    if (kind == Kind::Type || kind == Kind::EditKey || kind == Kind::PasteOverAll ||
        kind == Kind::PasteAtCursor || kind == Kind::SpinKey)
        focusField();

    const qsizetype callsBefore = m_w.port.calls().size();
    const qsizetype boxesBefore = m_w.boxes.boxes().size();
    const int beepsBefore = toolkit::beepCount();
    const Edit before(m_field);
    m_texts.clear();
    const Outcome outcome = act(kind, before);
    QCoreApplication::processEvents();

    m_log.append(QStringLiteral("%1 on '%2' -> '%3'").arg(outcome.what, before.text, m_field.text()));
    if (m_log.size() > 12)
        m_log.removeFirst();

    // When a box closes, the window manager hands the keyboard back to the
    // window, and the focus to the control that had it.
    if (!m_w.form1.isActiveWindow()) {
        m_w.form1.activateWindow();
        if (!QTest::qWaitForWindowActive(&m_w.form1))
            return QStringLiteral("the output window does not become active again");
    }
    return check(before, outcome, callsBefore, boxesBefore, beepsBefore);
}

Outcome Sequence::act(Kind kind, const Edit &before)
{
    switch (kind) {
    case Kind::Type:
        return type(before);
    case Kind::EditKey:
        return editKey(before);
    case Kind::PasteOverAll:
    case Kind::PasteAtCursor:
        return paste(before, kind == Kind::PasteOverAll);
    case Kind::SpinButton:
    case Kind::SpinKey:
        return spin(before, kind == Kind::SpinKey);
    case Kind::Tab:
        return tab(before);
    case Kind::ClickElsewhere:
        return clickElsewhere();
    case Kind::SingleBit:
        return chooseBit(before);
    case Kind::BitArrow:
        return bitArrow(before);
    case Kind::AllOn:
    case Kind::AllOff:
        return allOnOff(before, kind == Kind::AllOn);
    }
    return {};
}

Outcome Sequence::type(const Edit &before)
{
    const QChar c = pickFrom(kTyped);
    Outcome outcome{QStringLiteral("type '%1'").arg(c), {}, {}, false};
    outcome.refused =
        !((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || QString(c) == QLocale().decimalPoint());
    if (!outcome.refused)
        outcome.texts = edited(before.inserting(QString(c)));
    if (c.unicode() < 0x80)
        QTest::keyClick(&m_field, c.toLatin1());
    else
        QTest::sendKeyEvent(QTest::Click, &m_field, Qt::Key_unknown, QString(c), {});
    return outcome;
}

Outcome Sequence::editKey(const Edit &before)
{
    const EditKey &key = pickFrom(kEditKeys);
    Outcome outcome{QString::fromLatin1(key.name), {}, {}, false};
    if (key.key == Qt::Key_Backspace || key.key == Qt::Key_Delete)
        outcome.texts = edited(before.erasing(key.key == Qt::Key_Delete));
    QTest::keyClick(&m_field, key.key, key.modifiers);
    return outcome;
}

Outcome Sequence::paste(const Edit &before, bool overAll)
{
    QString clip;
    for (int pieces = pick(3); pieces >= 0; --pieces)
        clip += pickFrom(kPastePieces);
    QApplication::clipboard()->setText(clip);
    Outcome outcome{QStringLiteral("paste '%1' %2").arg(clip, overAll ? "over all" : "at the cursor"), {}, {}, false};
    if (overAll) {
        QTest::keyClick(&m_field, Qt::Key_A, Qt::ControlModifier);
        outcome.texts = edited(Edit(m_field).inserting(clip));
    } else if (!clip.isEmpty() || before.hasSelection()) { // an empty paste with nothing selected does nothing
        outcome.texts = edited(before.inserting(clip));
    }
    QTest::keyClick(&m_field, Qt::Key_V, Qt::ControlModifier);
    return outcome;
}

Outcome Sequence::spin(const Edit &before, bool byKey)
{
    const bool up = pick(2) == 0;
    Outcome outcome{QStringLiteral("spin %1 by %2").arg(up ? "up" : "down", byKey ? "key" : "button"),
                    assigned(before.text, stepped(before.text, up ? 1 : -1)), {}, false};
    if (byKey)
        QTest::keyClick(&m_field, up ? Qt::Key_Up : Qt::Key_Down);
    else // the spin buttons take no focus
        QTest::mouseClick(up ? m_field.upButton() : m_field.downButton(), Qt::LeftButton);
    return outcome;
}

Outcome Sequence::tab(const Edit &before)
{
    const bool back = pick(3) == 0;
    Outcome outcome{back ? QStringLiteral("Shift+Tab") : QStringLiteral("Tab"), leaving(before.text), {}, false};
    QWidget *focused = QApplication::focusWidget() ? QApplication::focusWidget() : &m_w.form1;
    QTest::keyClick(focused, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
    return outcome;
}

// A click on a control that takes no focus: the field keeps it.
Outcome Sequence::clickElsewhere()
{
    QWidget *target = pick(2) == 0 ? static_cast<QWidget *>(m_w.ui.ProgressBar1) : m_w.ui.Label5;
    click(target);
    return {QStringLiteral("click %1").arg(target->objectName()), {}, {}, false};
}

// A click on an item of "Einzel Ausgabe": the field loses the focus, then the
// item, unless it is the selected one, puts its bit into the field.
Outcome Sequence::chooseBit(const Edit &before)
{
    const int index = pick(static_cast<int>(kBits.size()));
    Outcome outcome{QStringLiteral("choose bit %1").arg(kBits[index]), leaving(before.text), {}, false};
    const QString left = outcome.texts.isEmpty() ? before.text : outcome.texts.last();
    if (index != m_w.ui.RadioGroup2->itemIndex())
        outcome.texts += assigned(left, QString::number(kBits[index]));
    click(m_w.ui.RadioGroup2->button(index));
    return outcome;
}

// The arrow keys in "Einzel Ausgabe": each item they reach counts as chosen.
// Without the focus in the group the user clicks an item first.
Outcome Sequence::bitArrow(const Edit &before)
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused || focused->parentWidget() != m_w.ui.RadioGroup2)
        return chooseBit(before);
    static const std::array<Qt::Key, 4> arrows{Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
    const Qt::Key arrow = pickFrom(arrows);
    const int indexBefore = m_w.ui.RadioGroup2->itemIndex();
    QTest::keyClick(focused, arrow);
    const int index = m_w.ui.RadioGroup2->itemIndex();
    Outcome outcome{QStringLiteral("arrow key %1 in \"Einzel Ausgabe\"").arg(QKeySequence(arrow).toString()),
                    {}, {}, false};
    if (index != indexBefore)
        outcome.texts = assigned(before.text, QString::number(kBits[index]));
    return outcome;
}

Outcome Sequence::allOnOff(const Edit &before, bool on)
{
    Outcome outcome{on ? QStringLiteral("\"Alles an\"") : QStringLiteral("\"Alles aus\""), leaving(before.text),
                    on ? 255 : 0, false};
    click(on ? static_cast<QWidget *>(m_w.ui.Btn_Alles_an) : m_w.ui.Btn_Alles_aus);
    return outcome;
}

QString Sequence::check(const Edit &before, const Outcome &outcome, qsizetype callsBefore, qsizetype boxesBefore,
                        int beepsBefore)
{
    // The texts. The recorder, connected after the field's own handler, hears
    // an emptied field after the "0" the handler put into it meanwhile.
    QStringList taken = m_texts;
    for (qsizetype i = 0; i + 1 < taken.size(); ++i)
        if (taken[i] == u"0" && taken[i + 1].isEmpty())
            taken.swapItemsAt(i, i + 1);
    if (taken != outcome.texts)
        return QStringLiteral("the field took [%1], expected [%2]").arg(quoted(taken), quoted(outcome.texts));
    for (const QString &text : taken)
        if (text.size() > kMaxLength)
            return QStringLiteral("the field held '%1', more than %2 characters").arg(text).arg(kMaxLength);
    const QString shown = m_field.text();
    const QString due = outcome.texts.isEmpty() ? before.text : outcome.texts.last();
    if (shown != due)
        return QStringLiteral("the field shows '%1', expected '%2'").arg(shown, due);

    m_model.startEvent();
    m_model.fieldTook(taken);
    if (outcome.portSet)
        m_model.portSet(*outcome.portSet);

    // The port: exactly the writes due, each read back at once for the status.
    const QList<RecordingPort::Call> &calls = m_w.port.calls();
    Writes written;
    for (qsizetype i = callsBefore; i < calls.size(); ++i) {
        const RecordingPort::Call &call = calls[i];
        if (call.port != 888)
            return QStringLiteral("port %1 used").arg(call.port);
        if (call.operation == RecordingPort::Operation::Out) {
            written.append(call.value);
            if (i + 1 >= calls.size() || calls[i + 1].operation != RecordingPort::Operation::In)
                return QStringLiteral("the write of %1 was not read back").arg(call.value);
        } else if (i == callsBefore || calls[i - 1].operation != RecordingPort::Operation::Out) {
            return QStringLiteral("a read without a write before it");
        }
    }
    // Element by element: QList's own == hands memcmp null pointers for two
    // empty lists, which UBSan reports.
    if (!std::equal(written.cbegin(), written.cend(), m_model.writes.cbegin(), m_model.writes.cend()))
        return QStringLiteral("written [%1], expected [%2]").arg(listed(written), listed(m_model.writes));
    if (m_w.port.registerValue() != m_model.registerValue)
        return QStringLiteral("the port holds %1, expected %2").arg(m_w.port.registerValue()).arg(m_model.registerValue);
    if (m_w.ui.Label1->text() != QString::number(m_model.registerValue))
        return QStringLiteral("\"Portstatus\" shows %1, expected %2").arg(m_w.ui.Label1->text()).arg(m_model.registerValue);
    if (m_w.ui.ProgressBar1->position() != m_model.bar)
        return QStringLiteral("the bar stands at %1, expected %2").arg(m_w.ui.ProgressBar1->position()).arg(m_model.bar);

    // The error boxes: one for each text that is no number, with that text.
    const QList<MessageBoxWatcher::Box> &boxes = m_w.boxes.boxes();
    QStringList boxTexts;
    for (qsizetype i = boxesBefore; i < boxes.size(); ++i) {
        const MessageBoxWatcher::Box &box = boxes[i];
        if (box.caption != kTitle || box.icon != QMessageBox::Critical || box.buttons.size() != 1)
            return QStringLiteral("a box \"%1\" with the caption \"%2\"").arg(box.text, box.caption);
        boxTexts.append(box.text);
    }
    if (boxTexts != m_model.errorTexts)
        return QStringLiteral("boxes [%1], expected [%2]").arg(quoted(boxTexts), quoted(m_model.errorTexts));
    if (m_w.boxes.isBoxOpen())
        return QStringLiteral("a box is still open");

    const int beeps = toolkit::beepCount() - beepsBefore;
    if (beeps != (outcome.refused ? 1 : 0))
        return QStringLiteral("%1 beeps, expected %2").arg(beeps).arg(outcome.refused ? 1 : 0);

    m_figures.writes += static_cast<int>(written.size());
    m_figures.errorBoxes += static_cast<int>(boxTexts.size());
    m_figures.beeps += beeps;
    return {};
}

int eventsPerSeed()
{
    bool ok = false;
    const int events = qEnvironmentVariableIntValue("VELKAN_EVENTS", &ok);
    return ok && events > 0 ? events : kDefaultEvents;
}

void print(const char *label, const Figures &f)
{
    qInfo("%s: %d events, %d error boxes, %d beeps, %d port writes, %d numbers limited on leaving the field",
          label, f.events, f.errorBoxes, f.beeps, f.writes, f.limited);
}

} // namespace

class TestRandomSequences : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sequence_data();
    void sequence();

private:
    Figures m_total;
    int m_seeds = 0;
};

void TestRandomSequences::initTestCase()
{
    // The German decimal separator: a comma, which the field admits and which is no number.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestRandomSequences::cleanupTestCase()
{
    QLocale::setDefault(QLocale::c());
    print(qPrintable(QStringLiteral("%1 seeds").arg(m_seeds)), m_total);
}

void TestRandomSequences::sequence_data()
{
    QTest::addColumn<std::uint32_t>("seed");
    bool ok = false;
    const auto chosen = static_cast<std::uint32_t>(qEnvironmentVariable("VELKAN_SEED").toUInt(&ok));
    if (ok) {
        QTest::addRow("seed %u from VELKAN_SEED", chosen) << chosen;
        return;
    }
    for (const std::uint32_t seed : kSeeds)
        QTest::addRow("seed %u", seed) << seed;
}

void TestRandomSequences::sequence()
{
    QFETCH(std::uint32_t, seed);
    Windows w;
    QVERIFY(w.ready());
    Sequence sequence(w, seed);
    const QString problem = sequence.run(eventsPerSeed());

    const Figures &f = sequence.figures();
    print(qPrintable(QStringLiteral("seed %1").arg(seed)), f);
    m_total.events += f.events;
    m_total.errorBoxes += f.errorBoxes;
    m_total.beeps += f.beeps;
    m_total.writes += f.writes;
    m_total.limited += f.limited;
    ++m_seeds;
    if (!problem.isEmpty())
        QFAIL(qPrintable(QStringLiteral("seed %1 (again with VELKAN_SEED=%1 VELKAN_EVENTS=%2), %3")
                             .arg(seed)
                             .arg(f.events)
                             .arg(problem)));
}

VELKAN_TEST_MAIN(TestRandomSequences)
#include "tst_random_sequences.moc"
