#pragma once
// Settings files in INI form: UTF-8, "[section]" headers and "key=value" lines.
// Sections and keys keep the spelling they were written with (spaces and Chinese
// included) and are looked up without regard to ASCII letter case; values read
// back exactly as written. Comment and unknown lines survive a rewrite.

#include <QList>
#include <QString>
#include <QStringList>

namespace sylvar {

class IniFile {
public:
    // Reads the file when it exists; a missing file is an empty one.
    explicit IniFile(const QString& path);

    const QString& path() const { return path_; }

    QString readString(const QString& section, const QString& key, const QString& fallback = {}) const;
    int readInteger(const QString& section, const QString& key, int fallback) const;
    bool readBool(const QString& section, const QString& key, bool fallback) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    void eraseSection(const QString& section);
    void deleteKey(const QString& section, const QString& key);

    // Writes the file through a temporary file and a rename, creating the
    // folder when missing, so a crash never leaves half a file. Returns false
    // and fills error when it cannot.
    bool save(QString* error = nullptr) const;

private:
    struct Line {
        QString key;   // empty for a comment or unparsed line
        QString value; // the value, or the whole line for a comment
        QString raw;   // the line as read, written back while the value is unchanged
    };
    struct Section {
        QString name;
        QList<Line> lines;
    };

    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
    static const Line* findLine(const Section& section, const QString& key);

    QString path_;
    QList<Section> sections_; // the first holds the lines before any header, with an empty name
};

} // namespace sylvar
