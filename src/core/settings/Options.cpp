#include "Options.h"

#include "Settings.h"

QString TextSetting::read() const {
    return ReadIniStr(m_file, m_section, m_key, m_fallback);
}

void TextSetting::write(const QString& value) const {
    WriteIniStr(m_file, m_section, m_key, value);
}

IniDoc TextSetting::readFile() const {
    return ReadIniFile(m_file);
}

void TextSetting::writeFile(const IniDoc& doc) const {
    WriteIniFile(m_file, doc);
}

bool FlagSetting::read() const {
    const QString text = m_text.read();
    return m_reading == Reading::OnlyYesIsOn ? text == QLatin1String("Y")
                                             : text.compare(QLatin1String("N"), Qt::CaseInsensitive) != 0;
}
