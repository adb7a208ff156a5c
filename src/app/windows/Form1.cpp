#include "Form1.h"

#include "AppIcon.h"
#include "CaptionFit.h"
#include "ClearCommand.h"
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
#include <functional>

namespace {

const QString Caption = QStringLiteral("Krelvo 5.0  by Krelvo Software Company");

struct ButtonDesign {
    int number;
    const char* caption;
    QRect twips;
    const char* toolTip;
};

// In tab order.
const std::array<ButtonDesign, 9> ButtonDesigns = {{
    {1,
     "Encrypt text typed in window above",
     {120, 4440, 2895, 495},
     "Click here to encrypt the typed in or pasted in text above."},
    {2, "Load and encrypt a *.txt file", {120, 5040, 2895, 495}, "Select a text file to encrypt"},
    {3,
     "Load and decrypt a *.kr5 file",
     {120, 5640, 2895, 495},
     "Select a file previously created by Krelvo5 to decrypt.  "},
    {4,
     "Save the above text in a .txt file",
     {3120, 5040, 2895, 495},
     "Saves the text in the above text box into a text file."},
    {5, "Print the text above", {3120, 4440, 2415, 495}, "Prints the above text box."},
    {6, "Clear the both text boxes", {3120, 5640, 2895, 495}, "Clears the above text box and the keyword box."},
    {7, "Instructions and more!", {6120, 4440, 2895, 495}, "How to use the program"},
    {8, "Exit", {6120, 5040, 2895, 495}, "Exit the program."},
    {9,
     "R",
     {5640, 4440, 375, 495},
     "Reformats the text above so that when printing it won't print off the side of the page (on some printers)."},
}};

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

template <typename Command> std::function<void(CommandContext&)> commandOf() {
    return [](CommandContext& context) { Command(context).run(); };
}

} // namespace

struct Form1::Controls {
    QPlainTextEdit* text1 = nullptr;
    KeywordEdit* text2 = nullptr;
    QProgressBar* progressBar1 = nullptr;
    std::array<QPushButton*, 9> commands{};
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
    Controls& c = *m_controls;
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(Caption);
    setWindowIcon(AppIcon::icon());
    setFont(WindowPlacement::defaultFont());
    setFixedSize(WindowPlacement::fromTwips(9165), WindowPlacement::fromTwips(6210));

    for (const LabelDesign& design : LabelDesigns) {
        auto* label = new QLabel(QString::fromLatin1(design.caption), this);
        label->setObjectName(QStringLiteral("Label%1").arg(design.number));
        label->setGeometry(WindowPlacement::fromTwips(design.twips));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setTextFormat(Qt::PlainText);
        label->setFocusPolicy(Qt::NoFocus);
        c.labels[design.number - 1] = label;
    }

    c.text1 = new QPlainTextEdit(this);
    c.text1->setObjectName(QStringLiteral("Text1"));
    c.text1->setGeometry(WindowPlacement::fromTwips(QRect(120, 480, 8895, 3495)));
    c.text1->setFont(WindowPlacement::textBoxFont());
    c.text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    c.text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    c.text1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    c.text1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    c.text1->setTabChangesFocus(true);
    c.text1->setToolTip(QStringLiteral("Type in or paste in text you would like to encrypt.  Limit 30000 characters.  "
                                       "Also displays all or part of file you may be encrypting."));
    c.text1->setAccessibleName(QStringLiteral("Text"));
    c.text1->setAccessibleDescription(c.text1->toolTip());

    c.progressBar1 = new QProgressBar(this);
    c.progressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    c.progressBar1->setGeometry(WindowPlacement::fromTwips(QRect(960, 4080, 8055, 255)));
    c.progressBar1->setFocusPolicy(Qt::NoFocus);
    c.progressBar1->setToolTip(
        QStringLiteral("Show the progress of the program.  Long files take a long time to encrypt or decrypt."));
    c.progressBar1->setAccessibleName(QStringLiteral("Progress"));
    c.progressBar1->setAccessibleDescription(c.progressBar1->toolTip());
    c.progressBar1->setValue(0);

    const std::array<std::function<void(CommandContext&)>, 9> commands = {
        commandOf<EncryptTypedTextCommand>(),
        commandOf<EncryptTextFileCommand>(),
        commandOf<DecryptFileCommand>(),
        commandOf<SaveTextCommand>(),
        commandOf<PrintCommand>(),
        commandOf<ClearCommand>(),
        commandOf<ShowInstructionsCommand>(),
        commandOf<ExitCommand>(),
        commandOf<ReformatCommand>(),
    };
    QWidget* previous = c.text1;
    for (const ButtonDesign& design : ButtonDesigns) {
        auto* button = new QPushButton(QString::fromLatin1(design.caption), this);
        button->setObjectName(QStringLiteral("Command%1").arg(design.number));
        button->setGeometry(WindowPlacement::fromTwips(design.twips));
        button->setToolTip(QString::fromLatin1(design.toolTip));
        // Screen readers say the caption and, asked for more, what the tool tip says.
        button->setAccessibleName(button->text());
        button->setAccessibleDescription(button->toolTip());
        button->setAutoDefault(false);
        button->setDefault(false);
        const std::function<void(CommandContext&)> command = commands[design.number - 1];
        connect(button, &QPushButton::clicked, this, [this, command, number = design.number] {
            m_controls->runner->run([this, command, number] {
                m_controls->waitingFile->run(number, [this, command] { command(*m_controls->context); });
            });
        });
        c.commands[design.number - 1] = button;
        setTabOrder(previous, button);
        previous = button;
        if (design.number == 5) {
            c.text2 = new KeywordEdit(this);
            c.text2->setObjectName(QStringLiteral("Text2"));
            c.text2->setGeometry(WindowPlacement::fromTwips(QRect(6120, 5880, 2895, 285)));
            c.text2->setToolTip(
                QStringLiteral("Choose a unique keyword to encrypt/decrypt your text.  The longer the better."));
            c.text2->setAccessibleName(QStringLiteral("Keyword"));
            c.text2->setAccessibleDescription(c.text2->toolTip());
            setTabOrder(previous, c.text2);
            previous = c.text2;
        }
    }

    c.context = std::make_unique<MainWindowContext>(*this, messageBox, commonDialog, printer);
    c.runner = std::make_unique<CommandRunner>(*c.context, [this](const QWidget* window) {
        return window == this || (m_controls->form2 && window == m_controls->form2.get());
    });

    c.waitingFile = std::make_unique<WaitingFile>(commonDialog, [this](int number) { return command(number); });
    auto* drops = new FileDropFilter([this] { return !m_controls->runner->isRunning(); },
                                     [this](const QString& path) { openWithFile(path); }, this);
    setAcceptDrops(true);
    for (QObject* target :
         {static_cast<QObject*>(this), static_cast<QObject*>(c.text1->viewport()), static_cast<QObject*>(c.text2)})
        target->installEventFilter(drops);

    CaptionFit::fitWindow(*this);
    c.text1->setFocus();
    WindowPlacement::centreOnScreen(*this);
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
    Q_ASSERT(number >= 1 && number <= 9);
    return m_controls->commands[number - 1];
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
        m_controls->form2 = std::make_unique<Form2>(*this);
    }
    return *m_controls->form2;
}

bool Form1::isForm2Created() const {
    return m_controls->form2 != nullptr;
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
