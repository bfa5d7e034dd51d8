#include "settings/ProfileFile.h"

namespace tolvane {

namespace {

constexpr QByteArrayView kBom = "\xEF\xBB\xBF";

bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The name of a "[Section]" line, or nullopt for any other line.
std::optional<QByteArrayView> sectionName(QByteArrayView line)
{
    line = line.trimmed();
    if (!line.startsWith('['))
        return std::nullopt;
    line = line.sliced(1);
    const qsizetype close = line.indexOf(']');
    return (close < 0 ? line : line.first(close)).trimmed();
}

struct KeyValue {
    QByteArrayView key;
    QByteArrayView value;
};

// The parts of a "key=value" line, or nullopt for a comment, a section line
// or a line without an equals sign.
std::optional<KeyValue> keyValue(QByteArrayView line)
{
    line = line.trimmed();
    if (line.startsWith(';') || line.startsWith('['))
        return std::nullopt;
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return std::nullopt;
    return KeyValue{line.first(equals).trimmed(), line.sliced(equals + 1).trimmed()};
}

} // namespace

ProfileFile::ProfileFile(const QByteArray& contents)
{
    QByteArrayView rest = contents;
    if (rest.startsWith(kBom)) {
        m_bom = kBom.toByteArray();
        rest = rest.sliced(kBom.size());
    }
    while (!rest.isEmpty()) {
        const qsizetype newline = rest.indexOf('\n');
        if (newline < 0) {
            m_lines.append({rest.toByteArray(), {}});
            break;
        }
        QByteArrayView text = rest.first(newline);
        QByteArray end = "\n";
        if (text.endsWith('\r')) {
            text.chop(1);
            end = "\r\n";
        }
        if (m_lineEnd.isEmpty())
            m_lineEnd = end;
        m_lines.append({text.toByteArray(), end});
        rest = rest.sliced(newline + 1);
    }
    // A file of our own making uses the platform's plain line end.
    if (m_lineEnd.isEmpty())
        m_lineEnd = "\n";
}

std::optional<QString> ProfileFile::value(QByteArrayView section, QByteArrayView key) const
{
    const qsizetype header = findSection(section);
    if (header < 0)
        return std::nullopt;
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const auto pair = keyValue(m_lines[i].text);
        if (pair && sameName(pair->key, key))
            return QString::fromUtf8(pair->value);
    }
    return std::nullopt;
}

void ProfileFile::setValue(QByteArrayView section, QByteArrayView key, const QString& value)
{
    QByteArray line = key.toByteArray() + '=' + value.toUtf8();

    const qsizetype header = findSection(section);
    if (header < 0) {
        insertLineAfter(m_lines.size() - 1, '[' + section.toByteArray() + ']');
        insertLineAfter(m_lines.size() - 1, std::move(line));
        return;
    }

    const qsizetype end = sectionEnd(header);
    qsizetype lastKey = header;
    for (qsizetype i = header + 1; i < end; ++i) {
        const auto pair = keyValue(m_lines[i].text);
        if (!pair)
            continue;
        if (sameName(pair->key, key)) {
            m_lines[i].text = std::move(line);
            return;
        }
        lastKey = i;
    }
    // After the last key rather than at the section's end, so that blank
    // lines and comments leading into the next section stay in front of it.
    insertLineAfter(lastKey, std::move(line));
}

QByteArray ProfileFile::toBytes() const
{
    QByteArray bytes = m_bom;
    for (const Line& line : m_lines)
        bytes += line.text + line.end;
    return bytes;
}

qsizetype ProfileFile::findSection(QByteArrayView section) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const auto name = sectionName(m_lines[i].text);
        if (name && sameName(*name, section))
            return i;
    }
    return -1;
}

qsizetype ProfileFile::sectionEnd(qsizetype header) const
{
    qsizetype i = header + 1;
    while (i < m_lines.size() && !sectionName(m_lines[i].text))
        ++i;
    return i;
}

void ProfileFile::insertLineAfter(qsizetype after, QByteArray text)
{
    // Only the file's last line can lack a line end; it needs one now that
    // another line follows it.
    if (after >= 0 && m_lines[after].end.isEmpty())
        m_lines[after].end = m_lineEnd;
    m_lines.insert(after + 1, {std::move(text), m_lineEnd});
}

} // namespace tolvane
