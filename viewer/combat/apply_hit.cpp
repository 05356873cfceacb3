// The damage model: the one operation through which every blow of the show
// (beams, torpedoes, strafing fighters) lowers the target's shield, hull and
// crew, with the brief palette flash on the target's picture.
#include <cmath>
#include <limits>

#include "viewer/combat/combat_show.h"
#include "viewer/combat/saturate.h"

namespace kor {

// The hit arithmetic is done in a binary floating type with a 64-bit
// significand, as the damage model prescribes; on x86-64 that is long double.
static_assert(std::numeric_limits<long double>::digits >= 64,
              "hit arithmetic needs a floating type with at least a 64-bit significand");

namespace {

using Real = long double;

// Rounds to the nearest integer, an exact half to the even neighbour (rint
// rounds in the current mode, which is that), and stores it as a 16-bit
// value. Extreme weapon values or masses can leave the 16-bit range; the
// terms of a hit stay far inside 64 bits.
int16_t StoreRounded(Real x) { return Saturate16(static_cast<int64_t>(std::rint(x))); }

// M + 1, the divisor of every hit term. A mass of -1 would make it 0; such a
// side is taken to have mass 0 (divisor 1), so a hit stays finite.
Real Divisor(int16_t mass) {
    const int32_t d = int32_t{mass} + 1;
    return Real(d == 0 ? 1 : d);
}

const ColourTriple& StoredColour(const Viewer& v, Side target, int k) {
    return target == LEFT ? v.left_colours[k] : v.palette[k];
}

}  // namespace

int FirstPictureAttribute(Side side) { return side == LEFT ? 6 : 1; }

void FlickerPicture(Viewer& v, Side target, int rounds) {
    const int first = FirstPictureAttribute(target);
    for (int round = 0; round < rounds; ++round) {
        for (int a = first; a < first + 5; ++a) {
            const int red = FreeRandom(v.free_random, 1, 60);
            const int blue = FreeRandom(v.free_random, 1, 60);
            const int green = FreeRandom(v.free_random, 1, 60);
            set_attribute_colour(v.screen, a, PackColour(red, green, blue));
        }
    }
}

void ApplyHit(Viewer& v, Side target, int16_t damage_value, int16_t kill_value) {
    BattleRecord& b = v.battle;
    Combatant& c = SideOf(b, target);
    int16_t& shield = ShieldOf(b, target);
    const Real div = Divisor(MassOf(b, target));
    const Real p = damage_value;
    const Real q = kill_value;

    const bool shield_was_up = shield > 0;
    TellShowEvent(v, ShowEventKind::hit, target);

    // 1. Flash: the target's picture in random colours, once.
    FlickerPicture(v, target, 1);

    // 2. Shield: divide, multiply by 80, subtract from S, subtract 1; S unchanged yet.
    int16_t s = StoreRounded(Real(shield) - (p / div) * 80 - 1);

    // 3. Overflow into the hull.
    if (s < 0) {
        shield = 0;
        const Real over = -Real(s);  // |s|, formed wider than 16 bits
        c.damage = StoreRounded(Real(c.damage) + (over / div) * 80 + 1);
        // Planet rule: a planet's beams weaken stepwise as its hull damage grows.
        // Only a right_is_planet of exactly 1 counts here.
        if (target == RIGHT && b.right_is_planet == 1 && b.right.beam_type > 0 && damage_value > 1) {
            const int16_t level = static_cast<int16_t>(10 - b.right.damage / 10);
            if (level < b.right.beam_type) b.right.beam_type = level;
        }
        s = 0;
    }

    // 4. Crew, only once the stored shield is down. The right side loses crew
    // only when right_is_planet is 0: any other value (a planet, or a damaged
    // record with 2 and up) keeps its crew, although the planet rule above
    // lowers beam_type only for exactly 1.
    if (shield == 0) {
        if (target == LEFT || b.right_is_planet == 0)
            c.crew = StoreRounded(Real(c.crew) - (q / div) * 80);
        if (c.crew < 0) c.crew = 0;
    }

    // 5. Store the new shield.
    if (shield_was_up && s == 0) TellShowEvent(v, ShowEventKind::shields_down, target);
    shield = s;

    // 6. Restore the target's picture colours from their stored triples.
    const int first = FirstPictureAttribute(target);
    for (int k = 1; k <= 5; ++k) apply_colour(v.screen, first + k - 1, StoredColour(v, target, k));
}

}  // namespace kor
