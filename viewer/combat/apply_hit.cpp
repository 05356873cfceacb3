#include <cmath>
#include <limits>

#include "viewer/combat/combat_show.h"
#include "viewer/screen/raster.h"

namespace kor {

// The hit arithmetic is done in a binary floating type with a 64-bit
// significand, as the damage model prescribes; on x86-64 that is long double.
static_assert(std::numeric_limits<long double>::digits >= 64,
              "hit arithmetic needs a floating type with at least a 64-bit significand");

namespace {

using Real = long double;

// Rounds to the nearest integer, an exact half to the even neighbour (the
// default rounding mode), and stores it as a 16-bit value. Extreme weapon
// values or masses can leave the 16-bit range; such a result is held at the
// nearest bound instead of wrapping around.
int16_t StoreRounded(Real x) {
    // rint rounds as nearbyint does, in the current mode; it may also raise
    // the inexact flag, which nothing reads, and it is one instruction.
    Real r = std::rint(x);
    if (r > Real{INT16_MAX}) return INT16_MAX;
    if (r < Real{INT16_MIN}) return INT16_MIN;
    return static_cast<int16_t>(r);
}

// M + 1, the divisor of every hit term. A mass of -1 would make it 0; such a
// side is taken to have mass 0 (divisor 1), so a hit stays finite.
Real Divisor(int16_t mass) {
    const int32_t d = int32_t{mass} + 1;
    return Real(d == 0 ? 1 : d);
}

// The attribute range flashed and restored for a target: the left picture
// lives in attributes 6 to 10, the right one (ship or planet) in 1 to 5.
int FirstAttribute(Side target) { return target == LEFT ? 6 : 1; }

const ColourTriple& StoredColour(const Viewer& v, Side target, int k) {
    return target == LEFT ? v.left_colours[k] : v.palette[k];
}

// Whether a frame can come due between the flash and the restore (ten
// colour writes), or the restore can fail on a stored triple that is no
// colour, leaving the flash on the screen.
bool FlashCanBeSeen(const Viewer& v, Side target) {
    if (FrameComesDue(v.screen, 10 * PaceCosts::palette_write)) return true;
    for (int k = 1; k <= 5; ++k) {
        const ColourTriple& t = StoredColour(v, target, k);
        for (int16_t w : {t.red, t.green, t.blue})
            if (w < 0 || w > 63) return true;
    }
    return false;
}

}  // namespace

void ApplyHit(Viewer& v, Side target, int16_t damage_value, int16_t kill_value) {
    BattleRecord& b = v.battle;
    Combatant& c = SideOf(b, target);
    int16_t& shield = ShieldOf(b, target);
    const Real div = Divisor(MassOf(b, target));
    const Real p = damage_value;
    const Real q = kill_value;
    const int first = FirstAttribute(target);

    // 1. Flash: three free draws per attribute, taken as red, blue, green.
    // The colours are put back at the end of the hit; when no frame can come
    // due before then, nothing can show them, and only the draws and the
    // time of the five writes remain.
    const bool seen = FlashCanBeSeen(v, target);
    for (int a = first; a < first + 5; ++a) {
        const int red = FreeRandom(v.free_random, 1, 60);
        const int blue = FreeRandom(v.free_random, 1, 60);
        const int green = FreeRandom(v.free_random, 1, 60);
        if (seen) set_attribute_colour(v.screen, a, PackColour(red, green, blue));
    }
    if (!seen) Charge(v.screen, 5 * PaceCosts::palette_write);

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
    shield = s;

    // 6. Restore the target's picture colours from their stored triples.
    if (seen) {
        for (int k = 1; k <= 5; ++k) apply_colour(v.screen, first + k - 1, StoredColour(v, target, k));
    } else {
        // The triples are colours (FlashCanBeSeen looked), and no frame can
        // come due: the five writes at once.
        for (int k = 1; k <= 5; ++k) {
            const ColourTriple& t = StoredColour(v, target, k);
            v.screen.colours[size_t(first + k - 1)] = uint32_t(PackColour(t.red, t.green, t.blue));
        }
        Charge(v.screen, 5 * PaceCosts::palette_write);
    }
}

}  // namespace kor
