#include "CodePage.h"

#include <array>

namespace stammlader {

namespace {
constexpr std::array<char16_t, 32> kC1 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
} // namespace

char16_t ZeichenAusCodePage(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return kC1[byte - 0x80];
    return char16_t(byte);
}

unsigned char ZeichenInCodePage(char16_t z)
{
    if (z < 0x80 || (z >= 0xA0 && z <= 0xFF))
        return static_cast<unsigned char>(z);
    for (unsigned i = 0; i < kC1.size(); ++i)
        if (kC1[i] == z)
            return static_cast<unsigned char>(0x80 + i);
    return '?';
}

QString AusCodePage(QByteArrayView bytes)
{
    QString s(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(s.data());
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = ZeichenAusCodePage(in[i]);
    return s;
}

QByteArray InCodePage(QStringView text)
{
    QByteArray b(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        b[i] = static_cast<char>(ZeichenInCodePage(text[i].unicode()));
    return b;
}

} // namespace stammlader
