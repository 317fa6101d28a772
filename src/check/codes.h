// Every code the check's messages carry, in one table: the code, the level
// a message of it is given at (a value's rule is raised or lowered by the
// comparison, which judges), and the name the sources give it. Both manual
// pages list each code with that level, held against this table by the
// suite (texts.check-codes-documented), and every code has a behaviour test
// in tests/check.py.
#ifndef TIHEDUS_CODES_H
#define TIHEDUS_CODES_H

#include "check/level.h"

namespace check {

// X(name in the sources, the code, its level)
#define TIHEDUS_CHECK_CODES(X)                          \
    X(aruanneErineb, "aruanne-erineb", error)           \
    X(arvPunkt, "arv-punkt", error)                     \
    X(arvTundmatu, "arv-tundmatu", error)               \
    X(atribuudiUhik, "atribuudi-ühik", error)           \
    X(atribuudisGt, "atribuudis-gt", error)             \
    X(atribuut, "atribuut", warning)                    \
    X(ctrlZ, "ctrl-z", error)                           \
    X(failKatkeb, "fail-katkeb", error)                 \
    X(failLopebRiigis, "fail-lõpeb-riigis", error)      \
    X(komaEesTuhi, "koma-ees-tühi", warning)            \
    X(komaJarelTuhi, "koma-järel-tühi", error)          \
    X(komata, "komata", warning)                        \
    X(kumnendkohad, "kümnendkohad", error)              \
    X(liigaSuurArv, "liiga-suur-arv", error)            \
    X(loeteluLoppPuudu, "loetelu-lõpp-puudu", error)    \
    X(lopumargendPuudu, "lõpumärgend-puudu", error)     \
    X(lopuridaTaandatud, "lõpurida-taandatud", error)   \
    X(mituRidaReal, "mitu-rida-real", error)            \
    X(muudMargendid, "muud-märgendid", warning)         \
    X(margendErineb, "märgend-erineb", error)           \
    X(margendidPuudu, "märgendid-puudu", error)         \
    X(margistusVaartuses, "märgistus-väärtuses", error) \
    X(negatiivne, "negatiivne", error)                  \
    X(nihe, "nihe", note)                               \
    X(nimiTuhi, "nimi-tühi", warning)                   \
    X(numbriruhm, "numbrirühm", error)                  \
    X(pindalaLiigaSuur, "pindala-liiga-suur", error)    \
    X(pindalaNull, "pindala-null", note)                \
    X(poleArv, "pole-arv", error)                       \
    X(poleTaisarv, "pole-täisarv", error)               \
    X(poleUtf8, "pole-utf8", warning)                   \
    X(paisLiiast, "päis-liiast", error)                 \
    X(rahvaarvLiigaSuur, "rahvaarv-liiga-suur", error)  \
    X(ridaLiiast, "rida-liiast", error)                 \
    X(ridaPuudu, "rida-puudu", error)                   \
    X(riikLiigne, "riik-liigne", error)                 \
    X(riikLoeteluJarel, "riik-loetelu-järel", error)    \
    X(riikLugemata, "riik-lugemata", error)             \
    X(tekstArvuJarel, "tekst-arvu-järel", error)        \
    X(tundmatuMargend, "tundmatu-märgend", error)       \
    X(tundmatuViide, "tundmatu-viide", error)           \
    X(taisarvKomaga, "täisarv-komaga", warning)         \
    X(tuhiFail, "tühi-fail", error)                     \
    X(tuhiRida, "tühi-rida", error)                     \
    X(tuhiVaartus, "tühi-väärtus", error)               \
    X(tuhikKomaEes, "tühik-koma-ees", warning)          \
    X(tuhikArvuEes, "tühik-arvu-ees", error)            \
    X(topeltVaartus, "topelt-väärtus", error)           \
    X(utf16, "utf-16", error)                           \
    X(vahetatud, "vahetatud", error)                    \
    X(valeMargend, "vale-märgend", error)               \
    X(viideNimes, "viide-nimes", warning)               \
    X(xmlTundmatu, "xml-tundmatu", error)               \
    X(xmlVigane, "xml-vigane", error)                   \
    X(uhik, "ühik", warning)

namespace code {
#define TIHEDUS_CHECK_CODE_NAME(name, text, level) constexpr const char* name = text;
TIHEDUS_CHECK_CODES(TIHEDUS_CHECK_CODE_NAME)
#undef TIHEDUS_CHECK_CODE_NAME
}  // namespace code

struct CodeEntry {
    const char* code;
    Level level;
};

constexpr CodeEntry codeTable[] = {
#define TIHEDUS_CHECK_CODE_ENTRY(name, text, level) {text, Level::level},
    TIHEDUS_CHECK_CODES(TIHEDUS_CHECK_CODE_ENTRY)
#undef TIHEDUS_CHECK_CODE_ENTRY
};

}  // namespace check

#endif
