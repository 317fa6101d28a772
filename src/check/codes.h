// Every code the check's messages carry, in one table: the code, the level
// a message of it is given at (a value's rule is raised or lowered by the
// comparison, which judges), and the name the sources give it. Both manual
// pages list each code with that level, held against this table by the
// suite (texts.check-codes-documented), and every code has a behaviour test
// in tests/check.py, or, for the codes only tihedus --fix gives (its
// roundings, a name the layout cannot carry, a country inside another),
// in tests/fix.py.
#ifndef TIHEDUS_CODES_H
#define TIHEDUS_CODES_H

#include "check/level.h"

namespace check {

// X(name in the sources, the code, its level)
#define TIHEDUS_CHECK_CODES(X)                          \
    X(aruanneErineb, "aruanne-erineb", error)           \
    X(arvPunkt, "arv-punkt", error)                     \
    X(arvTundmatu, "arv-tundmatu", error)               \
    X(atribuudiUhik, "atribuudi-uhik", error)           \
    X(atribuudisGt, "atribuudis-gt", error)             \
    X(atribuut, "atribuut", warning)                    \
    X(ctrlZ, "ctrl-z", error)                           \
    X(failKatkeb, "fail-katkeb", error)                 \
    X(failLopebRiigis, "fail-lopeb-riigis", error)      \
    X(juhtmarkViitena, "juhtmark-viitena", error)       \
    X(komaEesTuhi, "koma-ees-tuhi", warning)            \
    X(komaJarelTuhi, "koma-jarel-tuhi", error)          \
    X(komata, "komata", warning)                        \
    X(kumnendkohad, "kumnendkohad", error)              \
    X(liigaSuurArv, "liiga-suur-arv", error)            \
    X(loeteluLoppPuudu, "loetelu-lopp-puudu", error)    \
    X(lopumargendPuudu, "lopumargend-puudu", error)     \
    X(lopuridaTaandatud, "lopurida-taandatud", error)   \
    X(margendErineb, "margend-erineb", error)           \
    X(margendidPuudu, "margendid-puudu", error)         \
    X(margistusVaartuses, "margistus-vaartuses", error) \
    X(mituRidaReal, "mitu-rida-real", error)            \
    X(muudMargendid, "muud-margendid", warning)         \
    X(negatiivne, "negatiivne", error)                  \
    X(nihe, "nihe", note)                               \
    X(nimiKirjutamatu, "nimi-kirjutamatu", error)       \
    X(nimiPuudu, "nimi-puudu", error)                   \
    X(nimiTuhi, "nimi-tuhi", warning)                   \
    X(numbriruhm, "numbriruhm", error)                  \
    X(paisLiiast, "pais-liiast", error)                 \
    X(pindalaLiigaSuur, "pindala-liiga-suur", error)    \
    X(pindalaNull, "pindala-null", note)                \
    X(poleArv, "pole-arv", error)                       \
    X(poleTaisarv, "pole-taisarv", error)               \
    X(poleUtf8, "pole-utf8", warning)                   \
    X(rahvaarvLiigaSuur, "rahvaarv-liiga-suur", error)  \
    X(ridaLiiast, "rida-liiast", error)                 \
    X(ridaPuudu, "rida-puudu", error)                   \
    X(ridaVigane, "rida-vigane", error)                 \
    X(riikLiigne, "riik-liigne", error)                 \
    X(riikLoeteluJarel, "riik-loetelu-jarel", error)    \
    X(riikRiigis, "riik-riigis", error)                 \
    X(riikLugemata, "riik-lugemata", error)             \
    X(taisarvKomaga, "taisarv-komaga", warning)         \
    X(tekstArvuJarel, "tekst-arvu-jarel", error)        \
    X(topeltVaartus, "topelt-vaartus", error)           \
    X(tuhiFail, "tuhi-fail", error)                     \
    X(tuhiRida, "tuhi-rida", error)                     \
    X(tuhiVaartus, "tuhi-vaartus", error)               \
    X(tuhikArvuEes, "tuhik-arvu-ees", error)            \
    X(tuhikKomaEes, "tuhik-koma-ees", warning)          \
    X(tundmatuMargend, "tundmatu-margend", error)       \
    X(tundmatuViide, "tundmatu-viide", error)           \
    X(uhik, "uhik", warning)                            \
    X(umardus, "umardus", warning)                      \
    X(utf16, "utf-16", error)                           \
    X(vahetatud, "vahetatud", error)                    \
    X(valeMargend, "vale-margend", error)               \
    X(viideNimes, "viide-nimes", warning)               \
    X(xmlTundmatu, "xml-tundmatu", error)               \
    X(xmlVigane, "xml-vigane", error)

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
