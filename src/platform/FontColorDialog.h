#pragma once

#include "FontChoice.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QGroupBox;
class QLabel;

// A font dialog that also offers a text colour, which QFontDialog lacks: family, size, bold, italic and,
// as effects, underline, strikethrough and colour, with a live sample. Every control has an objectName
// ("fontCombo", "sizeBox", "boldBox", "italicBox", "effectsGroup", "underlineBox", "strikeoutBox",
// "colorCombo", "sample", "buttons") so that tests can drive it.
class FontColorDialog : public QDialog {
    Q_OBJECT
public:
    // `flags` with FontEffectsFlag offers the effects. An empty start.name or a start.size of 0 or less starts from the
    // application's default font.
    FontColorDialog(const FontChoice& start, int flags, QWidget* parent = nullptr);

    FontChoice choice() const;

private:
    void addColor(const QString& name, const QColor& color);
    void selectColor(const QColor& color);
    void colorActivated(int index);
    void updateSample();

    FontChoice m_start;
    QFontComboBox* m_family = nullptr;
    QDoubleSpinBox* m_size = nullptr;
    QCheckBox* m_bold = nullptr;
    QCheckBox* m_italic = nullptr;
    QGroupBox* m_effects = nullptr;
    QCheckBox* m_underline = nullptr;
    QCheckBox* m_strikeout = nullptr;
    QComboBox* m_color = nullptr;
    QLabel* m_sample = nullptr;
    int m_lastColorIndex = 0;
    bool m_effectsOffered = false;
};
