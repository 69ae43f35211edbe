/*
 * Each setting reads and writes its own key through the shared INI helpers; flags only translate
 * between booleans and "Y"/"N".
 */
#include "Options.h"

#include "Settings.h"

QString TextSetting::read() const {
    return readIniStr(m_file, m_section, m_key, m_fallback);
}

void TextSetting::write(const QString& value) const {
    writeIniStr(m_file, m_section, m_key, value);
}

IniDoc TextSetting::readFile() const {
    return readIniFile(m_file);
}

void TextSetting::writeFile(const IniDoc& doc) const {
    writeIniFile(m_file, doc);
}

bool FlagSetting::read() const {
    const QString text = m_text.read();
    // Under OnlyYesIsOn only an exact "Y" is on, so "y" reads off; under OnlyNoIsOff "N" or "n" is
    // off.
    return m_reading == Reading::OnlyYesIsOn ? text == QLatin1String("Y")
                                             : text.compare(QLatin1String("N"), Qt::CaseInsensitive) != 0;
}
