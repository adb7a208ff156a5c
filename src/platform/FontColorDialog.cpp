/*
 * Builds a font dialog from a starting FontChoice and gives the edited one back through choice().
 * The constructor fills gaps in the starting values, creates the widgets from them and connects
 * their signals last; from then on a change of font, size, style or effect runs updateSample(),
 * and a change of colour goes through colorActivated() first. The colour in force is the data of
 * the entry at m_lastColorIndex, not of the combo box's current entry, which can for a moment be
 * "Custom...".
 */
#include "FontColorDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// The sixteen colours of the classic font dialog, in its order.
struct NamedColor {
    const char* name;
    QRgb rgb;
};
// The values are 0xRRGGBB. QT_TRANSLATE_NOOP only marks a name for translation; tr() in the
// constructor looks it up when the entry is added.
constexpr NamedColor classicColors[] = {
    {QT_TRANSLATE_NOOP("FontColorDialog", "Black"), 0x000000},
    {QT_TRANSLATE_NOOP("FontColorDialog", "Maroon"), 0x800000},
    {QT_TRANSLATE_NOOP("FontColorDialog", "Green"), 0x008000},
    {QT_TRANSLATE_NOOP("FontColorDialog", "Olive"), 0x808000},
    {QT_TRANSLATE_NOOP("FontColorDialog", "Navy"), 0x000080},
    {QT_TRANSLATE_NOOP("FontColorDialog", "Purple"), 0x800080},
    {QT_TRANSLATE_NOOP("FontColorDialog", "Teal"), 0x008080},
    {QT_TRANSLATE_NOOP("FontColorDialog", "Gray"), 0x808080},
    {QT_TRANSLATE_NOOP("FontColorDialog", "Silver"), 0xC0C0C0},
    {QT_TRANSLATE_NOOP("FontColorDialog", "Red"), 0xFF0000},
    {QT_TRANSLATE_NOOP("FontColorDialog", "Lime"), 0x00FF00},
    {QT_TRANSLATE_NOOP("FontColorDialog", "Yellow"), 0xFFFF00},
    {QT_TRANSLATE_NOOP("FontColorDialog", "Blue"), 0x0000FF},
    {QT_TRANSLATE_NOOP("FontColorDialog", "Fuchsia"), 0xFF00FF},
    {QT_TRANSLATE_NOOP("FontColorDialog", "Aqua"), 0x00FFFF},
    {QT_TRANSLATE_NOOP("FontColorDialog", "White"), 0xFFFFFF},
};

QPixmap swatch(const QColor& color) {
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return pixmap;
}

} // namespace

FontColorDialog::FontColorDialog(const FontChoice& start, int flags, QWidget* parent)
    : QDialog(parent), m_start(start) {
    setWindowTitle(tr("Font"));
    const QFont appFont = QApplication::font();
    if (m_start.name.isEmpty())
        m_start.name = appFont.family();
    // pointSizeF() is -1 for a font sized in pixels, hence the fixed 9 points as a last resort.
    if (m_start.size <= 0.0)
        m_start.size = appFont.pointSizeF() > 0 ? appFont.pointSizeF() : 9.0;
    if (!m_start.color.isValid())
        m_start.color = Qt::black;

    m_family = new QFontComboBox(this);
    m_family->setObjectName(QStringLiteral("fontCombo"));
    m_family->setFontFilters(QFontComboBox::AllFonts);
    m_family->setCurrentFont(QFont(m_start.name));

    m_size = new QDoubleSpinBox(this);
    m_size->setObjectName(QStringLiteral("sizeBox"));
    // Set before the value, since a spin box's default range ends at 99.99 and would cut a start
    // of 120. A start of 0.5 is raised to 1.0, and choice() then returns 1.0.
    m_size->setRange(1.0, 1638.0);
    m_size->setDecimals(1);
    m_size->setValue(m_start.size);

    m_bold = new QCheckBox(tr("&Bold"), this);
    m_bold->setObjectName(QStringLiteral("boldBox"));
    m_bold->setChecked(m_start.bold);
    m_italic = new QCheckBox(tr("&Italic"), this);
    m_italic->setObjectName(QStringLiteral("italicBox"));
    m_italic->setChecked(m_start.italic);

    m_effects = new QGroupBox(tr("Effects"), this);
    m_effects->setObjectName(QStringLiteral("effectsGroup"));
    m_underline = new QCheckBox(tr("&Underline"), m_effects);
    m_underline->setObjectName(QStringLiteral("underlineBox"));
    m_underline->setChecked(m_start.underline);
    m_strikeout = new QCheckBox(tr("Stri&keout"), m_effects);
    m_strikeout->setObjectName(QStringLiteral("strikeoutBox"));
    m_strikeout->setChecked(m_start.strikethru);
    m_color = new QComboBox(m_effects);
    m_color->setObjectName(QStringLiteral("colorCombo"));
    for (const NamedColor& named : classicColors)
        addColor(tr(named.name), QColor::fromRgb(named.rgb));
    // This entry carries no data, which is how colorActivated() tells it from a colour. It must
    // stay last, as selectColor() inserts just before the last entry.
    m_color->addItem(tr("Custom..."));
    selectColor(m_start.color);
    auto* effectsLayout = new QFormLayout(m_effects);
    effectsLayout->addRow(m_underline);
    effectsLayout->addRow(m_strikeout);
    effectsLayout->addRow(tr("&Color:"), m_color);
    // Kept as a member because choice() cannot ask the group's isVisible(): that is false in a
    // closed dialog too. Flags of 257 (256 + 1) offer the effects, flags of 1 do not.
    m_effectsOffered = (flags & FontEffectsFlag) != 0;
    m_effects->setVisible(m_effectsOffered);

    m_sample = new QLabel(tr("AaBbYyZz"), this);
    m_sample->setObjectName(QStringLiteral("sample"));
    m_sample->setAlignment(Qt::AlignCenter);
    m_sample->setMinimumSize(240, 72);
    m_sample->setFrameShape(QFrame::StyledPanel);
    // Without this the label would not paint its own background, and the white set by
    // updateSample() would not show.
    m_sample->setAutoFillBackground(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(tr("&Font:"), m_family);
    form->addRow(tr("&Size:"), m_size);
    form->addRow(m_bold);
    form->addRow(m_italic);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_effects);
    layout->addWidget(m_sample);
    layout->addWidget(buttons);

    // Connected only now, when every widget that updateSample() reads exists and holds its
    // starting value. The setup above therefore ran no slot, and the sample needs the explicit
    // call at the end.
    connect(m_family, &QFontComboBox::currentFontChanged, this, &FontColorDialog::updateSample);
    connect(m_size, &QDoubleSpinBox::valueChanged, this, &FontColorDialog::updateSample);
    for (QCheckBox* box : {m_bold, m_italic, m_underline, m_strikeout})
        connect(box, &QCheckBox::toggled, this, &FontColorDialog::updateSample);
    connect(m_color, &QComboBox::currentIndexChanged, this, &FontColorDialog::colorActivated);
    updateSample();
}

// The colour travels as the entry's user data, where the other methods look it up; the name and
// the swatch are only for show.
void FontColorDialog::addColor(const QString& name, const QColor& color) {
    m_color->addItem(swatch(color), name, color);
}

// Makes the entry for `color` current, adding one if none matches, and records it in
// m_lastColorIndex. It must not set off colorActivated(): the constructor calls it before
// connecting that slot, and colorActivated() blocks the combo box's signals around it.
void FontColorDialog::selectColor(const QColor& color) {
    const QColor opaque = color.toRgb();
    for (int i = 0; i < m_color->count(); ++i) {
        const QColor item = m_color->itemData(i).value<QColor>();
        // rgb() leaves alpha out, so only red, green and blue are compared. "Custom..." yields an
        // invalid colour and is passed over.
        if (item.isValid() && item.rgb() == opaque.rgb()) {
            m_color->setCurrentIndex(i);
            m_lastColorIndex = i;
            return;
        }
    }
    // A colour outside the sixteen gets its own entry just before "Custom...".
    const int at = m_color->count() - 1;
    // With the sixteen at 0 to 15 and "Custom..." at 16, the first added colour goes in at 16 and
    // "Custom..." moves to 17. The indexes before it do not shift, and the added entry stays in
    // the list for the dialog's life.
    m_color->insertItem(at, swatch(opaque), opaque.name(), opaque);
    m_color->setCurrentIndex(at);
    m_lastColorIndex = at;
}

void FontColorDialog::colorActivated(int index) {
    if (index < 0)
        return;
    if (m_color->itemData(index).value<QColor>().isValid()) {
        m_lastColorIndex = index;
        updateSample();
        return;
    }
    // "Custom..." opens the full colour chooser; Cancel there returns to the previous colour.
    const QColor previous = m_color->itemData(m_lastColorIndex).value<QColor>();
    const QColor picked = QColorDialog::getColor(previous, this, tr("Color"));
    // Inserting an entry moves "Custom..." while it is still current; the change signalled for
    // that would run this slot again and open the chooser a second time.
    QSignalBlocker block(m_color);
    if (picked.isValid())
        selectColor(picked);
    else
        m_color->setCurrentIndex(m_lastColorIndex);
    updateSample();
}

FontChoice FontColorDialog::choice() const {
    FontChoice result = m_start;
    result.name = m_family->currentFont().family();
    result.size = m_size->value();
    result.bold = m_bold->isChecked();
    result.italic = m_italic->isChecked();
    // Without the effects flag the effects are not offered and keep their starting values.
    if (m_effectsOffered) {
        result.underline = m_underline->isChecked();
        result.strikethru = m_strikeout->isChecked();
        result.color = m_color->itemData(m_lastColorIndex).value<QColor>();
    }
    return result;
}

// When the effects are not offered, their hidden widgets still hold the starting values, so the
// sample shows those too.
void FontColorDialog::updateSample() {
    QFont font(m_family->currentFont().family());
    font.setPointSizeF(m_size->value());
    font.setBold(m_bold->isChecked());
    font.setItalic(m_italic->isChecked());
    font.setUnderline(m_underline->isChecked());
    font.setStrikeOut(m_strikeout->isChecked());
    m_sample->setFont(font);
    QPalette palette = m_sample->palette();
    palette.setColor(QPalette::WindowText, m_color->itemData(m_lastColorIndex).value<QColor>());
    palette.setColor(QPalette::Window, Qt::white);
    m_sample->setPalette(palette);
}
