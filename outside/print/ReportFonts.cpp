// A PDF's text layer maps each embedded glyph back to one character, the
// lowest that the face maps to it. The CJK face shares the glyph of 门 with the
// radical ⻔ and that of 人 with the Kangxi radical ⼈, so copied or searched
// text would come out as radicals. The report therefore sets its Chinese in a
// copy of the CJK face, registered under a family of its own, whose character
// map leaves out such aliases: every ideograph maps back to itself.
#include "ReportFonts.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QHash>
#include <QMap>
#include <QRawFont>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace {

const char *const LatinFamily = "DejaVu Sans";
const char *const CjkFamily = "Noto Sans CJK SC";
const char *const ReportCjkFamily = "Report CJK SC";

// The unified ideographs (with extension A) a shared glyph is read back as.
constexpr char32_t IdeographsFirst = 0x3400;
constexpr char32_t IdeographsLast = 0x9fff;

using CharacterMap = QMap<char32_t, uint32_t>; // character -> glyph

quint16 u16(const QByteArray &data, qsizetype at)
{
    return at + 2 <= data.size() ? qFromBigEndian<quint16>(data.constData() + at) : 0;
}

quint32 u32(const QByteArray &data, qsizetype at)
{
    return at + 4 <= data.size() ? qFromBigEndian<quint32>(data.constData() + at) : 0;
}

void put16(QByteArray &out, quint16 value)
{
    const std::array<char, 2> bytes { char(value >> 8), char(value) };
    out.append(bytes.data(), 2);
}

void put32(QByteArray &out, quint32 value)
{
    put16(out, quint16(value >> 16));
    put16(out, quint16(value));
}

// The Unicode map of a character map table, read from its format 12 subtable.
std::optional<CharacterMap> readCharacterMap(const QByteArray &cmap)
{
    const quint16 subtables = u16(cmap, 2);
    for (quint16 i = 0; i < subtables; ++i) {
        const qsizetype record = 4 + 8 * qsizetype(i);
        const quint16 platform = u16(cmap, record);
        const quint16 encoding = u16(cmap, record + 2);
        const qsizetype at = u32(cmap, record + 4);
        const bool unicode = (platform == 3 && encoding == 10) || (platform == 0 && (encoding == 4 || encoding == 6));
        if (!unicode || u16(cmap, at) != 12)
            continue;
        const quint32 groups = u32(cmap, at + 12);
        if (at + 16 + qsizetype(groups) * 12 > cmap.size())
            return std::nullopt;
        CharacterMap map;
        for (quint32 g = 0; g < groups; ++g) {
            const qsizetype group = at + 16 + qsizetype(g) * 12;
            const quint32 first = u32(cmap, group);
            const quint32 last = std::min<quint32>(u32(cmap, group + 4), 0x10ffff);
            const quint32 glyph = u32(cmap, group + 8);
            for (quint32 c = first; c <= last && c >= first; ++c)
                map.insert(char32_t(c), glyph + (c - first));
        }
        return map;
    }
    return std::nullopt;
}

// Drops every character below the ideographs whose glyph an ideograph also
// maps to (radicals, Kanbun marks), so that the ideograph is read back.
void dropAliasesOfIdeographs(CharacterMap &map)
{
    QHash<uint32_t, bool> ideographGlyphs;
    for (auto it = map.lowerBound(IdeographsFirst); it != map.end() && it.key() <= IdeographsLast; ++it)
        ideographGlyphs.insert(it.value(), true);
    for (auto it = map.begin(); it != map.end() && it.key() < IdeographsFirst;) {
        if (ideographGlyphs.contains(it.value()))
            it = map.erase(it);
        else
            ++it;
    }
}

// A character map table with one format 12 subtable, for Unicode on both platforms.
QByteArray writeCharacterMap(const CharacterMap &map)
{
    QByteArray groups;
    quint32 groupCount = 0;
    for (auto it = map.cbegin(); it != map.cend();) {
        const char32_t first = it.key();
        const uint32_t glyph = it.value();
        char32_t last = first;
        for (++it; it != map.cend() && it.key() == last + 1 && it.value() == glyph + (it.key() - first); ++it)
            last = it.key();
        put32(groups, first);
        put32(groups, last);
        put32(groups, glyph);
        ++groupCount;
    }
    QByteArray cmap;
    put16(cmap, 0);
    put16(cmap, 2);
    for (const quint16 platform : { 0, 3 }) {
        put16(cmap, platform);
        put16(cmap, platform == 0 ? 4 : 10);
        put32(cmap, 4 + 2 * 8);
    }
    put16(cmap, 12);
    put16(cmap, 0);
    put32(cmap, quint32(16 + groups.size()));
    put32(cmap, 0);
    put32(cmap, groupCount);
    cmap.append(groups);
    return cmap;
}

// The PostScript name (name 6) of a naming table, so that the PDF still names
// the face it was made from.
QString postScriptName(const QByteArray &name)
{
    const quint16 count = u16(name, 2);
    const qsizetype strings = u16(name, 4);
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype record = 6 + 12 * qsizetype(i);
        if (u16(name, record) != 3 || u16(name, record + 6) != 6)
            continue;
        const qsizetype length = u16(name, record + 8);
        const qsizetype at = strings + u16(name, record + 10);
        QString text;
        for (qsizetype c = 0; c + 1 < length; c += 2)
            text.append(QChar(u16(name, at + c)));
        return text;
    }
    return {};
}

// A naming table with the family, style, full and PostScript names.
QByteArray writeNames(const QString &family, const QString &style, const QString &postScript)
{
    const std::array<std::pair<quint16, QString>, 5> names { {
        { 1, family },
        { 2, style },
        { 3, family + QLatin1Char(' ') + style },
        { 4, family + QLatin1Char(' ') + style },
        { 6, postScript },
    } };
    QByteArray records;
    QByteArray strings;
    for (const auto &[id, text] : names) {
        put16(records, 3);
        put16(records, 1);
        put16(records, 0x0409);
        put16(records, id);
        put16(records, quint16(text.size() * 2));
        put16(records, quint16(strings.size()));
        for (const QChar c : text)
            put16(strings, c.unicode());
    }
    QByteArray table;
    put16(table, 0);
    put16(table, quint16(names.size()));
    put16(table, quint16(6 + records.size()));
    return table + records + strings;
}

quint32 checksum(const QByteArray &data)
{
    quint32 sum = 0;
    for (qsizetype at = 0; at < data.size(); at += 4) {
        std::array<uchar, 4> word {};
        for (qsizetype b = 0; b < 4 && at + b < data.size(); ++b)
            word[size_t(b)] = uchar(data.at(at + b));
        sum += quint32(word[0]) << 24 | quint32(word[1]) << 16 | quint32(word[2]) << 8 | word[3];
    }
    return sum;
}

// An OpenType file of the given tables (tag -> data).
QByteArray writeFontFile(const QMap<QByteArray, QByteArray> &tables)
{
    const bool cff = tables.contains("CFF ");
    const quint16 count = quint16(tables.size());
    quint16 power = 1;
    quint16 log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    QByteArray file;
    put32(file, cff ? 0x4f54544f : 0x00010000);
    put16(file, count);
    put16(file, quint16(power * 16));
    put16(file, log2);
    put16(file, quint16(count * 16 - power * 16));
    qsizetype offset = 12 + 16 * qsizetype(count);
    qsizetype headAt = -1;
    QByteArray body;
    for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
        QByteArray data = it.value();
        if (it.key() == "head") {
            headAt = offset;
            qToBigEndian<quint32>(0, data.data() + 8); // checkSumAdjustment, set below
        }
        file.append(it.key());
        put32(file, checksum(data));
        put32(file, quint32(offset));
        put32(file, quint32(data.size()));
        const qsizetype padding = (4 - data.size() % 4) % 4;
        body.append(data).append(padding, '\0');
        offset += data.size() + padding;
    }
    file.append(body);
    if (headAt >= 0)
        qToBigEndian<quint32>(0xb1b0afba - checksum(file), file.data() + headAt + 8);
    return file;
}

// Registers the copy of the CJK face of the weight; the family it is found
// under, or empty when the face could not be read.
QString registerReportCjkFace(bool bold)
{
    // Registered already by an earlier load of the library in this process.
    const QString family = QString::fromLatin1(ReportCjkFamily);
    const QString style = bold ? QStringLiteral("Bold") : QStringLiteral("Regular");
    if (QFontDatabase::styles(family).contains(style))
        return family;

    QFont source(QString::fromLatin1(CjkFamily));
    source.setBold(bold);
    const QRawFont raw = QRawFont::fromFont(source);
    if (!raw.isValid())
        return {};
    std::optional<CharacterMap> map = readCharacterMap(raw.fontTable("cmap"));
    if (!map)
        return {};
    dropAliasesOfIdeographs(*map);

    static const char *const copiedTables[] = { "BASE", "CFF ", "GDEF", "GPOS", "GSUB", "OS/2", "VORG", "cvt ", "fpgm",
        "gasp", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "post", "prep", "vhea", "vmtx" };
    QMap<QByteArray, QByteArray> tables;
    for (const char *tag : copiedTables) {
        const QByteArray data = raw.fontTable(tag);
        if (!data.isEmpty())
            tables.insert(QByteArray(tag), data);
    }
    if (!tables.contains("head") || tables.value("head").size() < 12)
        return {};
    tables.insert("cmap", writeCharacterMap(*map));
    tables.insert("name", writeNames(family, style, postScriptName(raw.fontTable("name"))));

    const int id = QFontDatabase::addApplicationFontFromData(writeFontFile(tables));
    return id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
}

// The family the report's Chinese is set in; the CJK face itself when its
// copy cannot be made (the print is the same, only the text layer suffers).
QString cjkFamily(bool bold)
{
    static QHash<bool, QString> registered;
    auto it = registered.find(bold);
    if (it == registered.end())
        it = registered.insert(bold, registerReportCjkFace(bold));
    return it->isEmpty() ? QString::fromLatin1(CjkFamily) : *it;
}

} // namespace

QFont reportFont(double points, bool bold)
{
    QFont font;
    font.setFamilies({ QString::fromLatin1(LatinFamily), cjkFamily(bold) });
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}
