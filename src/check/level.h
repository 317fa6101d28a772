// How grave a fault the check finds is; a rule and the reporter both say it.
#ifndef TIHEDUS_LEVEL_H
#define TIHEDUS_LEVEL_H

namespace check {

// viga, hoiatus, märkus: as GCC's Estonian messages name them.
enum class Level { error, warning, note };

}  // namespace check

#endif
