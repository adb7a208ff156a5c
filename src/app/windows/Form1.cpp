#include "Form1.h"

#include "AppIcon.h"
#include "ButtonKeys.h"
#include "CaptionFit.h"
#include "ClearCommand.h"
#include "CommandButton.h"
#include "CommandRunner.h"
#include "DecryptFileCommand.h"
#include "EncryptTextFileCommand.h"
#include "EncryptTypedTextCommand.h"
#include "ExitCommand.h"
#include "FileDropFilter.h"
#include "Form2.h"
#include "KeywordEdit.h"
#include "MainWindowContext.h"
#include "PrintCommand.h"
#include "ReformatCommand.h"
#include "ReturnPressesButton.h"
#include "SaveTextCommand.h"
#include "ShowInstructionsCommand.h"
#include "WaitingFile.h"
#include "WindowPlacement.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <array>

namespace {

const QString Caption = QStringLiteral("Krelvo 5.0  by Krelvo Software Company");

template <typename Command> void runCommand(CommandContext& context) {
    Command(context).run();
}

// One button as designed: where it sits (in twips), what it says and what it does.
struct ButtonDesign {
    CommandButton button;
    const char* caption;
    QRect twips;
    const char* toolTip;
    void (*command)(CommandContext& context);
};

// In tab order.
const std::array<ButtonDesign, CommandButtonCount> ButtonDesigns = {{
    {CommandButton::EncryptTypedText,
     "Encrypt text typed in window above",
     {120, 4440, 2895, 495},
     "Click here to encrypt the typed in or pasted in text above.",
     runCommand<EncryptTypedTextCommand>},
    {CommandButton::EncryptTextFile,
     "Load and encrypt a *.txt file",
     {120, 5040, 2895, 495},
     "Select a text file to encrypt",
     runCommand<EncryptTextFileCommand>},
    {CommandButton::DecryptFile,
     "Load and decrypt a *.kr5 file",
     {120, 5640, 2895, 495},
     "Select a file previously created by Krelvo5 to decrypt.  ",
     runCommand<DecryptFileCommand>},
    {CommandButton::SaveText,
     "Save the above text in a .txt file",
     {3120, 5040, 2895, 495},
     "Saves the text in the above text box into a text file.",
     runCommand<SaveTextCommand>},
    {CommandButton::Print,
     "Print the text above",
     {3120, 4440, 2415, 495},
     "Prints the above text box.",
     runCommand<PrintCommand>},
    {CommandButton::Clear,
     "Clear the both text boxes",
     {3120, 5640, 2895, 495},
     "Clears the above text box and the keyword box.",
     runCommand<ClearCommand>},
    {CommandButton::ShowInstructions,
     "Instructions and more!",
     {6120, 4440, 2895, 495},
     "How to use the program",
     runCommand<ShowInstructionsCommand>},
    {CommandButton::Exit, "Exit", {6120, 5040, 2895, 495}, "Exit the program.", runCommand<ExitCommand>},
    {CommandButton::Reformat,
     "R",
     {5640, 4440, 375, 495},
     "Reformats the text above so that when printing it won't print off the side of the page (on some printers).",
     runCommand<ReformatCommand>},
}};

// The keys that press a button from anywhere in the window. Where the desktop has a key of its own for the command
// (Save, Print, Open, Help, Quit), the desktop's, which a desktop may let its users change; `key` where it has none.
struct KeyDesign {
    CommandButton button;
    QKeySequence::StandardKey standardKey;
    QKeyCombination key;
};

// "Clear the both text boxes" has none: it would throw away typed text without asking.
const std::array<KeyDesign, 7> KeyDesigns = {{
    {CommandButton::EncryptTypedText, QKeySequence::UnknownKey, Qt::CTRL | Qt::Key_E},
    {CommandButton::EncryptTextFile, QKeySequence::UnknownKey, Qt::CTRL | Qt::SHIFT | Qt::Key_O},
    {CommandButton::DecryptFile, QKeySequence::Open, Qt::CTRL | Qt::Key_O},
    {CommandButton::SaveText, QKeySequence::Save, Qt::CTRL | Qt::Key_S},
    {CommandButton::Print, QKeySequence::Print, Qt::CTRL | Qt::Key_P},
    {CommandButton::ShowInstructions, QKeySequence::HelpContents, Qt::Key_F1},
    {CommandButton::Exit, QKeySequence::Quit, Qt::CTRL | Qt::Key_Q},
}};

// The keyboard reaches the keyword box between these two buttons.
constexpr CommandButton KeywordBoxAfter = CommandButton::Print;

struct LabelDesign {
    int number;
    const char* caption;
    QRect twips;
};

const std::array<LabelDesign, 4> LabelDesigns = {{
    {1, "Keyword to use during encryption:", {6120, 5640, 3015, 255}},
    {2,
     "You may type in text here, or you may copy and paste information here.  Limit 30,000 characters",
     {120, 240, 6855, 255}},
    {3, "Progress:", {120, 4080, 735, 255}},
    {4, "", {120, 0, 9015, 255}},
}};

QLabel* buildLabel(const LabelDesign& design, QWidget* window) {
    auto* label = new QLabel(QString::fromLatin1(design.caption), window);
    label->setObjectName(QStringLiteral("Label%1").arg(design.number));
    label->setGeometry(WindowPlacement::fromTwips(design.twips));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    label->setFocusPolicy(Qt::NoFocus);
    return label;
}

QPlainTextEdit* buildText1(QWidget* window) {
    auto* text1 = new QPlainTextEdit(window);
    text1->setObjectName(QStringLiteral("Text1"));
    text1->setGeometry(WindowPlacement::fromTwips(QRect(120, 480, 8895, 3495)));
    text1->setFont(WindowPlacement::textBoxFont());
    text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text1->setTabChangesFocus(true);
    text1->setToolTip(QStringLiteral("Type in or paste in text you would like to encrypt.  Limit 30000 characters.  "
                                     "Also displays all or part of file you may be encrypting."));
    text1->setAccessibleName(QStringLiteral("Text"));
    text1->setAccessibleDescription(text1->toolTip());
    return text1;
}

QProgressBar* buildProgressBar1(QWidget* window) {
    auto* bar = new QProgressBar(window);
    bar->setObjectName(QStringLiteral("ProgressBar1"));
    bar->setGeometry(WindowPlacement::fromTwips(QRect(960, 4080, 8055, 255)));
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setToolTip(
        QStringLiteral("Show the progress of the program.  Long files take a long time to encrypt or decrypt."));
    bar->setAccessibleName(QStringLiteral("Progress"));
    bar->setAccessibleDescription(bar->toolTip());
    bar->setValue(0);
    return bar;
}

QPushButton* buildButton(const ButtonDesign& design, QWidget* window) {
    auto* button = new QPushButton(QString::fromLatin1(design.caption), window);
    button->setObjectName(QStringLiteral("Command%1").arg(numberOf(design.button)));
    button->setGeometry(WindowPlacement::fromTwips(design.twips));
    button->setToolTip(QString::fromLatin1(design.toolTip));
    // Screen readers say the caption and, asked for more, what the tool tip says.
    button->setAccessibleName(button->text());
    button->setAccessibleDescription(button->toolTip());
    button->setAutoDefault(false);
    button->setDefault(false);
    ReturnPressesButton::attach(*button);
    return button;
}

KeywordEdit* buildText2(QWidget* window) {
    auto* text2 = new KeywordEdit(window);
    text2->setObjectName(QStringLiteral("Text2"));
    text2->setGeometry(WindowPlacement::fromTwips(QRect(6120, 5880, 2895, 285)));
    text2->setToolTip(QStringLiteral("Choose a unique keyword to encrypt/decrypt your text.  The longer the better."));
    text2->setAccessibleName(QStringLiteral("Keyword"));
    text2->setAccessibleDescription(text2->toolTip());
    return text2;
}

// The widget, then the controls inside it that the keyboard stops at (the keyword box's show/hide toggle):
// moving a widget in the tab order leaves its children where they were.
QList<QWidget*> tabStopsOf(QWidget* widget) {
    QList<QWidget*> stops{widget};
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        if (child->focusPolicy() & Qt::TabFocus)
            stops.append(child);
    }
    return stops;
}

} // namespace

struct Form1::Controls {
    QPlainTextEdit* text1 = nullptr;
    KeywordEdit* text2 = nullptr;
    QProgressBar* progressBar1 = nullptr;
    std::array<QPushButton*, CommandButtonCount> commands{};
    std::array<QLabel*, 4> labels{};

    std::unique_ptr<MainWindowContext> context;
    std::unique_ptr<CommandRunner> runner;
    std::unique_ptr<WaitingFile> waitingFile;
    std::unique_ptr<Form2> form2;
};

Form1::Form1(MessageBoxService& messageBox, CommonDialog& commonDialog, Printer& printer, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_controls(std::make_unique<Controls>()) {
    setUpWindow();
    buildControls();
    orderTabStops();
    // Every control exists from here on, with its caption, place and font.
    CaptionFit::fitWindow(*this);
    connectCommands(messageBox, commonDialog, printer);
    acceptDroppedFiles();
    m_controls->text1->setFocus();
    WindowPlacement::centreOnScreen(*this);
}

void Form1::setUpWindow() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(Caption);
    setWindowIcon(AppIcon::icon());
    setFont(WindowPlacement::defaultFont());
    setFixedSize(WindowPlacement::fromTwips(9165), WindowPlacement::fromTwips(6210));
}

void Form1::buildControls() {
    Controls& c = *m_controls;
    for (const LabelDesign& design : LabelDesigns)
        c.labels[design.number - 1] = buildLabel(design, this);
    c.text1 = buildText1(this);
    c.progressBar1 = buildProgressBar1(this);
    for (const ButtonDesign& design : ButtonDesigns)
        c.commands[numberOf(design.button) - 1] = buildButton(design, this);
    c.text2 = buildText2(this);
    // Screen readers list the controls in stacking order: the keyword box where the keyboard reaches it.
    c.text2->stackUnder(command(numberOf(KeywordBoxAfter) + 1));
}

void Form1::orderTabStops() {
    QWidget* previous = m_controls->text1;
    const auto follow = [&previous](QWidget* next) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    };
    for (const ButtonDesign& design : ButtonDesigns) {
        follow(command(design.button));
        if (design.button == KeywordBoxAfter) {
            for (QWidget* stop : tabStopsOf(m_controls->text2))
                follow(stop);
        }
    }
}

void Form1::connectCommands(MessageBoxService& messageBox, CommonDialog& commonDialog, Printer& printer) {
    Controls& c = *m_controls;
    c.context = std::make_unique<MainWindowContext>(
        MainWindowContext::Window{*this, *c.text1, *c.text2, *c.progressBar1, [this] { showInstructions(); },
                                  [this] { quitProgram(); }},
        messageBox, commonDialog, printer);
    c.runner = std::make_unique<CommandRunner>(
        *c.context,
        [this](const QWidget* window) {
            return window == this || (m_controls->form2 && window == m_controls->form2.get());
        },
        [this](const QWidget* window) { return window == this; });
    c.waitingFile =
        std::make_unique<WaitingFile>(commonDialog, [this](CommandButton button) { return command(button); });
    for (const ButtonDesign& design : ButtonDesigns) {
        connect(command(design.button), &QPushButton::clicked, this,
                [this, button = design.button, run = design.command] { runButton(button, run); });
    }
    const auto idle = [this] { return !m_controls->runner->isRunning(); };
    for (const KeyDesign& design : KeyDesigns)
        ButtonKeys::attach(*command(design.button), ButtonKeys::standardOr(design.standardKey, design.key), idle);
}

void Form1::runButton(CommandButton button, Command action) {
    m_controls->runner->run([&] { m_controls->waitingFile->run(button, [&] { action(*m_controls->context); }); });
}

void Form1::acceptDroppedFiles() {
    Controls& c = *m_controls;
    auto* drops = new FileDropFilter([this] { return !m_controls->runner->isRunning(); },
                                     [this](const QString& path) { openWithFile(path); }, this);
    setAcceptDrops(true);
    for (QObject* target :
         {static_cast<QObject*>(this), static_cast<QObject*>(c.text1->viewport()), static_cast<QObject*>(c.text2)})
        target->installEventFilter(drops);
}

Form1::~Form1() {
    if (m_controls->form2) {
        m_controls->form2->allowClose();
    }
}

QPlainTextEdit* Form1::Text1() const {
    return m_controls->text1;
}

QLineEdit* Form1::Text2() const {
    return m_controls->text2;
}

QProgressBar* Form1::ProgressBar1() const {
    return m_controls->progressBar1;
}

QPushButton* Form1::command(int number) const {
    Q_ASSERT(number >= 1 && number <= CommandButtonCount);
    return m_controls->commands[number - 1];
}

QPushButton* Form1::command(CommandButton button) const {
    return command(numberOf(button));
}

QLabel* Form1::label(int number) const {
    Q_ASSERT(number >= 1 && number <= 4);
    return m_controls->labels[number - 1];
}

MainWindowContext& Form1::context() {
    return *m_controls->context;
}

CommandRunner& Form1::commandRunner() {
    return *m_controls->runner;
}

void Form1::openWithFile(const QString& path) {
    m_controls->waitingFile->wait(QFileInfo(path).absoluteFilePath());
    m_controls->text2->setFocus();
}

const WaitingFile& Form1::waitingFile() const {
    return *m_controls->waitingFile;
}

Form2& Form1::form2() {
    if (!m_controls->form2) {
        m_controls->form2 = std::make_unique<Form2>(*this, [this] { return !m_controls->runner->isRunning(); });
    }
    return *m_controls->form2;
}

void Form1::showInstructions() {
    form2().show();
    hide();
}

void Form1::quitProgram() {
    m_controls->runner->whenIdle([this] { endProgram(); });
}

void Form1::endProgram() {
    close();
    QCoreApplication::quit();
}

void Form1::closeEvent(QCloseEvent* event) {
    // Closing the main window ends the program, the instructions window included.
    if (m_controls->form2) {
        m_controls->form2->allowClose();
        m_controls->form2->close();
    }
    event->accept();
}
