/*
 * Holds an INI file in memory as sections of lines, each line keeping its raw text so an untouched
 * line is saved exactly as read. The constructor parses once; reads and writes work only on the
 * in-memory list, matching names without regard to letter case, and nothing reaches disk until
 * save. The nameless first section is skipped by every search and listing.
 */
#include "common/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace sylvar {

namespace {

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A line break in a value would turn into a separate line on the next read, so values are
// flattened to one line.
QString singleLine(QString value) {
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    return value;
}

} // namespace

IniFile::IniFile(const QString& path) : path_(path) {
    // Pushed first so lines before any header have a section to go into; a missing or unreadable
    // file leaves only this empty one.
    sections_.append(Section{});
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QString text = QString::fromUtf8(file.readAll());
    // Drops a UTF-8 byte order mark so it does not become part of the first line.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        // A file ending in a newline splits into a final empty string; without this break each
        // save would add one more blank line.
        if (i == lines.size() - 1 && line.isEmpty())
            break; // the newline that ends the last line
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            sections_.append(Section{trimmed.mid(1, trimmed.size() - 2).trimmed(), {}});
            continue;
        }
        // A key needs a non-blank name before the first '=', so "=x" and ";a=b" become unkeyed
        // lines, stored whole in both value and raw.
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && !trimmed.startsWith(u';') && !line.left(eq).trimmed().isEmpty())
            sections_.last().lines.append(Line{line.left(eq).trimmed(), line.mid(eq + 1), line});
        else
            sections_.last().lines.append(Line{QString(), line, line});
    }
}

const IniFile::Section* IniFile::findSection(const QString& name) const {
    for (qsizetype i = 1; i < sections_.size(); ++i) {
        if (sameName(sections_[i].name, name))
            return &sections_[i];
    }
    return nullptr;
}

IniFile::Section* IniFile::findSection(const QString& name) {
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

const IniFile::Line* IniFile::findLine(const Section& section, const QString& key) {
    for (const Line& line : section.lines) {
        if (!line.key.isEmpty() && sameName(line.key, key))
            return &line;
    }
    return nullptr;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& fallback) const {
    const Section* s = findSection(section);
    const Line* line = s ? findLine(*s, key) : nullptr;
    return line ? line->value : fallback;
}

int IniFile::readInteger(const QString& section, const QString& key, int fallback) const {
    bool ok = false;
    // readString's empty fallback makes a missing key fail toInt, so the caller's fallback is
    // used; " 7" reads as 7 after trimming.
    const int value = readString(section, key).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

bool IniFile::readBool(const QString& section, const QString& key, bool fallback) const {
    // Any non-zero integer is true; a non-numeric value gives the fallback.
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    Section* s = findSection(section);
    if (!s) {
        sections_.append(Section{section, {}});
        s = &sections_.last();
    }
    if (Line* line = const_cast<Line*>(findLine(*s, key))) {
        const QString v = singleLine(value);
        // An unchanged value keeps raw, so the line is written back exactly as read; a changed one
        // clears raw and is rebuilt as key=value.
        if (line->value != v) {
            line->value = v;
            line->raw.clear();
        }
        return;
    }
    // A new key goes after the section's last key, ahead of trailing blank lines.
    qsizetype at = s->lines.size();
    // Example: with lines a=1, blank, blank the new key goes in at index 1, right after a=1;
    // comment lines have non-blank values and stop the scan.
    while (at > 0 && s->lines[at - 1].key.isEmpty() && s->lines[at - 1].value.trimmed().isEmpty())
        --at;
    s->lines.insert(at, Line{key, singleLine(value), QString()});
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::sectionExists(const QString& section) const {
    return findSection(section) != nullptr;
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
    const Section* s = findSection(section);
    return s && findLine(*s, key);
}

QStringList IniFile::sections() const {
    QStringList names;
    for (qsizetype i = 1; i < sections_.size(); ++i)
        names.append(sections_[i].name);
    return names;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList names;
    if (const Section* s = findSection(section)) {
        for (const Line& line : s->lines) {
            if (!line.key.isEmpty())
                names.append(line.key);
        }
    }
    return names;
}

void IniFile::eraseSection(const QString& section) {
    for (qsizetype i = 1; i < sections_.size(); ++i) {
        if (sameName(sections_[i].name, section)) {
            sections_.removeAt(i);
            return;
        }
    }
}

void IniFile::deleteKey(const QString& section, const QString& key) {
    if (Section* s = findSection(section)) {
        // Removes every line with the key, in case the file holds duplicates; reads only ever see
        // the first.
        s->lines.removeIf([&](const Line& line) { return !line.key.isEmpty() && sameName(line.key, key); });
    }
}

bool IniFile::save(QString* error) const {
    const QFileInfo info(path_);
    if (!QDir().mkpath(info.absolutePath())) {
        if (error)
            *error = QStringLiteral("cannot create folder %1").arg(info.absolutePath());
        return false;
    }
    QString text;
    for (qsizetype i = 0; i < sections_.size(); ++i) {
        const Section& s = sections_[i];
        // The nameless first section is written without a header line.
        if (i > 0)
            text += u'[' + s.name + QStringLiteral("]\n");
        for (const Line& line : s.lines)
            text += (!line.raw.isEmpty() || line.key.isEmpty() ? line.raw : line.key + u'=' + line.value) + u'\n';
    }
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace sylvar
