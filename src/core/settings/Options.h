#pragma once

#include "IniDoc.h"

#include <QString>

// A setting of a settings file in the data directory, declared once with its key and its
// default: every reader and writer goes through its declaration.
class TextSetting {
public:
    TextSetting(const char* file, const char* section, const char* key, const char* fallback)
        : m_file(QLatin1String(file)), m_section(QLatin1String(section)), m_key(QLatin1String(key)),
          m_fallback(QString::fromUtf8(fallback)) {}
    // The stored text; the default when the file or key is missing.
    QString read() const;
    // Throws AppError ("设置没有保存…") when the file cannot be written.
    void write(const QString& value) const;
    // Into a whole file read before, written by the caller at once with other settings.
    void put(IniDoc& doc, const QString& value) const { doc.setValue(m_section, m_key, value); }
    IniDoc readFile() const;
    void writeFile(const IniDoc& doc) const;
    bool storedIn(const IniDoc& doc) const { return !doc.value(m_section, m_key).isEmpty(); }

private:
    QString m_file;
    QString m_section;
    QString m_key;
    QString m_fallback;
};

// A switch stored as "Y" or "N". How other text reads, as it always has for that key: for
// some keys only "Y" is on, for others everything but "N" (any case) is.
class FlagSetting {
public:
    enum class Reading { OnlyYesIsOn, OnlyNoIsOff };
    FlagSetting(const char* file, const char* section, const char* key, bool fallback, Reading reading)
        : m_text(file, section, key, fallback ? "Y" : "N"), m_reading(reading) {}
    bool read() const;
    void write(bool on) const { m_text.write(text(on)); }
    void put(IniDoc& doc, bool on) const { m_text.put(doc, text(on)); }
    bool storedIn(const IniDoc& doc) const { return m_text.storedIn(doc); }
    IniDoc readFile() const { return m_text.readFile(); }
    void writeFile(const IniDoc& doc) const { m_text.writeFile(doc); }

private:
    static QString text(bool on) { return on ? QStringLiteral("Y") : QStringLiteral("N"); }
    TextSetting m_text;
    Reading m_reading;
};

// The settings of section "option" of "config.ini".
namespace Options {
using R = FlagSetting::Reading;
// Who prints: the history rows' PrintMan.
inline const TextSetting PrintedBy{"config.ini", "option", "PrintMan", ""};
// What F2 starts a waybill with: OP1 blank, OP2 default sender, OP3 saved values, OP4 both.
inline const TextSetting NewWaybill{"config.ini", "option", "NewDocType", "OP2"};
// What follows a print: OP1 nothing, OP2 a new waybill.
inline const TextSetting AfterPrint{"config.ini", "option", "AfterPrint", "OP2"};
inline const FlagSetting SaveHistory{"config.ini", "option", "SaveBill", true, R::OnlyYesIsOn};
inline const FlagSetting SplitJobs{"config.ini", "option", "SplitJobs", true, R::OnlyNoIsOff};
// The template chosen last, opened at the next start.
inline const TextSetting LastTemplate{"config.ini", "option", "default", ""};
// Spaces between the postcode's digits in the postcode dialog.
inline const TextSetting PostcodeSpacing{"config.ini", "option", "spacenum", "3"};
inline const FlagSetting ShowFontTool{"config.ini", "option", "ShowFontTool", true, R::OnlyYesIsOn};
inline const FlagSetting ShowAlignTool{"config.ini", "option", "ShowAlignTool", true, R::OnlyYesIsOn};
inline const FlagSetting SnapGrid{"config.ini", "option", "SnapGrid", false, R::OnlyYesIsOn};
} // namespace Options

// Section "service" of "config.ini": the print service web pages reach on this computer.
namespace ServiceOptions {
// Whether the desktop program runs it while it is open (`corvane serve` always does).
inline const FlagSetting Enabled{"config.ini", "service", "Enabled", false,
                                 FlagSetting::Reading::OnlyYesIsOn};
inline const TextSetting Port{"config.ini", "service", "Port", "17521"};
// Origins of pages allowed, and those the user refused, separated by blanks or commas.
inline const TextSetting AllowedOrigins{"config.ini", "service", "AllowedOrigins", ""};
inline const TextSetting RefusedOrigins{"config.ini", "service", "RefusedOrigins", ""};
// The access token a client must send first; stored as its salted hash.
inline const TextSetting Token{"config.ini", "service", "Token", ""};
} // namespace ServiceOptions
