/*
 * Builds lines of text together with the ranges in them that came from people, then renders them
 * with each range closed off as its own bidirectional isolate. Joining, filling and slicing carry
 * the ranges along with the text. isolated() can therefore walk them once, left to right, and hand
 * each to bidi::appendIsolated().
 */
#include "protocol/ShownText.h"

#include "protocol/LineFormat.h"

namespace tolvane {

ShownText ShownText::name(const QString& name)
{
    return said(nameOnOneLine(name));
}

ShownText ShownText::said(const QString& text)
{
    ShownText t;
    t.m_text = text;
    t.m_parts.append({0, text.size()});
    return t;
}

ShownText ShownText::chatLine(const QString& payload)
{
    return chatLine(payload, payload.indexOf(QLatin1String(": ")));
}

ShownText ShownText::chatLine(const QString& payload, qsizetype nameLength)
{
    // The 2 is the length of ": ". "Ann: hi" with nameLength 3 passes (5 <= 7) and gets the parts
    // [0, 3) and [5, 7).
    if (nameLength < 0 || nameLength + 2 > payload.size())
        return said(payload);
    return said(payload.first(nameLength)) + QStringLiteral(": ") + said(payload.sliced(nameLength + 2));
}

QString ShownText::sender() const
{
    // Two parts mean a name and a text; said() records a part even for an empty text, so "Ann: "
    // still has its sender.
    if (m_parts.size() != 2)
        return QString();
    return m_text.sliced(m_parts[0].from, m_parts[0].to - m_parts[0].from);
}

QString ShownText::saidText() const
{
    if (m_parts.size() != 2)
        return m_text;
    return m_text.sliced(m_parts[1].from, m_parts[1].to - m_parts[1].from);
}

ShownText ShownText::filled(const QString& pattern, const ShownText& part)
{
    const qsizetype at = pattern.indexOf(QLatin1String("%1"));
    if (at < 0)
        return pattern;
    // Only the pattern is searched, so a "%1" inside a person's name stays as typed.
    return ShownText(pattern.first(at)) + part + ShownText(pattern.sliced(at + 2));
}

ShownText ShownText::sliced(qsizetype n) const
{
    ShownText t;
    t.m_text = m_text.sliced(n);
    for (const Part& p : m_parts) {
        // Parts that end by n are dropped and one that straddles it is cut: with n = 2, [0, 3)
        // becomes [0, 1). n must lie within the text.
        if (p.to > n)
            t.m_parts.append({qMax(p.from, n) - n, p.to - n});
    }
    return t;
}

ShownText& ShownText::operator+=(const ShownText& more)
{
    const qsizetype shift = m_text.size();
    m_text += more.m_text;
    for (const Part& p : more.m_parts)
        m_parts.append({p.from + shift, p.to + shift});
    return *this;
}

QString ShownText::isolated() const
{
    QString out;
    out.reserve(m_text.size() + 2 * m_parts.size());
    qsizetype at = 0;
    for (const Part& p : m_parts) {
        out += QStringView(m_text).sliced(at, p.from - at);
        bidi::appendIsolated(out, QStringView(m_text).sliced(p.from, p.to - p.from));
        at = p.to;
    }
    out += QStringView(m_text).sliced(at);
    return out;
}

namespace bidi {

void appendIsolated(QString& out, QStringView text, QList<qsizetype>* own)
{
    // Where the text's first character lands in out, just past the opener.
    const qsizetype base = out.size() + 1;
    out += QChar(kFirstStrongIsolate);
    qsizetype open = 0;
    qsizetype copied = 0;
    qsizetype added = 0; // openers added before the text's unmatched closers
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x2066 || c > 0x2069)
            continue;
        if (c != kPopIsolate) {
            ++open;
        } else if (open > 0) {
            --open;
        } else {
            // Copies up to the closer but not the closer itself, so that the added opener lands in
            // front of it.
            out += text.sliced(copied, i - copied);
            copied = i;
            out += QChar(kFirstStrongIsolate);
            ++added;
        }
        if (own)
            own->append(base + i + added);
    }
    out += text.sliced(copied);
    for (; open > 0; --open)
        out += QChar(kPopIsolate);
    out += QChar(kPopIsolate);
}

} // namespace bidi

} // namespace tolvane
