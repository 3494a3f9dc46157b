// Studies: reading a study file, making each case from its index, running it
// for its results only and the columns of the rows.
#include "torva/study.h"
#include "torva/driveability.h"

#include "capacity/methods.h"
#include "cpt/source.h"
#include "input/json_read.h"
#include "model/freeformat.h"
#include "input/number_text.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

namespace torva {

// Looks up the row of a method slot and gives its key, or an empty text when the slot has no row,
// so a heading built from it never dereferences a null row.
const char* method_key(int slot) {
    const MethodRow* row = SLOT_ROW(slot);
    return row ? row->key : "";
}

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
// Marks a value with no result, such as a capacity outside a curve or a distribution kind the
// switches do not handle; the cells carry it and fractile drops it.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Every refusal of the study reader is thrown as this type, so read_study can tell its own worded
// messages from a library's exceptions and pass only the former on unchanged.
class StudyError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Numbers in messages, labels and headings use the shortest text that reads back as the same
// double, so 2.5 prints as "2.5" and not with trailing digits.
std::string num(double v) { return shortest_text(v); }

// ------------------------------------------------------------ random numbers

// The generator of one case: splitmix64 seeded from (seed, index), so a
// case's numbers depend on nothing else.
class CaseRandom {
public:
    // The seed is mixed once on its own before the index is folded in, and one further output is
    // discarded, so neighbouring indices of one seed do not start from neighbouring states.
    CaseRandom(uint64_t seed, int64_t index) {
        state_ = seed;
        const uint64_t a = next();
        state_ = a ^ (static_cast<uint64_t>(index) * 0xD1B54A32D192ED03ull);
        next();
    }
    // Uniform on the open interval (0, 1): 53 random bits, centred in their
    // step. The top step's centre rounds to 1, where the normal quantile is
    // infinite: it takes the largest number below 1 instead.
    double uniform() {
        // next() >> 11 keeps 53 bits k from 0 to 2^53 - 1, and (k + 0.5) * 2^-53 runs from 2^-54
        // to a value that rounds to 1; the min keeps that top step below 1.
        return std::min((static_cast<double>(next() >> 11) + 0.5) * 0x1.0p-53, LARGEST_UNIFORM);
    }
    // The bounds of uniform(): k = 0 gives exactly 2^-54, and the clamp gives the largest double
    // below 1. refuse_overflowing draws at both bounds to find distributions that would overflow.
    static constexpr double SMALLEST_UNIFORM = 0x1.0p-54, LARGEST_UNIFORM = 0x1.fffffffffffffp-1;

private:
    // One splitmix64 step: the state moves by a fixed odd constant and the output is a mix of the
    // new state, so each call consumes exactly one step.
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The only state of a case's generator; it starts from the constructor and advances by one
    // step per number drawn.
    uint64_t state_;
};

// The erfc form keeps precision far in the lower tail, where 1 + erf(x) would lose all digits to
// cancellation.
double normal_cdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Inverse of the standard normal distribution: a rational first guess
// (relative error 1.15e-9) refined by one Halley step to full precision.
double normal_quantile(double p) {
    static const double a[] = {-3.969683028665376e+01, 2.209460984245205e+02, -2.759285104469687e+02,
                               1.383577518672690e+02,  -3.066479806614716e+01, 2.506628277459239e+00};
    static const double b[] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                               6.680131188771972e+01,  -1.328068155288572e+01};
    static const double c[] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                               -2.549732539343734e+00, 4.374664141464968e+00,  2.938163982698783e+00};
    static const double d[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                               3.754408661907416e+00};
    // The quantile is split into a lower tail below this probability, a central part up to 1 minus
    // it, and an upper tail, each with its own rational form.
    const double lo = 0.02425;
    double x;
    if (p < lo) {
        // The lower tail works in q = sqrt(-2 ln p), which stays finite down to the smallest
        // uniform 2^-54.
        const double q = std::sqrt(-2 * std::log(p));
        x = (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
            ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
    } else if (p <= 1 - lo) {
        const double q = p - 0.5, r = q * q;
        x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
            (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
    } else {
        // The upper tail mirrors the lower one using 1 - p; log1p(-p) keeps the digits of p close
        // to 1 that log(1 - p) would lose.
        const double q = std::sqrt(-2 * std::log1p(-p));
        x = -(((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
            ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
    }
    // e is the error of the first guess in probability; dividing by the normal density
    // (multiplying by sqrt(2 pi) exp(x^2/2)) turns it into a step in x.
    const double e = normal_cdf(x) - p;
    const double u = e * 2.5066282746310002 * std::exp(x * x / 2);  // sqrt(2 pi)
    // The Halley correction: a Newton step scaled by a term using the density's slope, which at a
    // normal density is -x times the density.
    return x - u / (1 + x * u / 2);
}

// Parameters of the normal distribution of ln X for a lognormal X with a given mean and standard
// deviation.
struct LogParams {
    double mu, sigma;
};
LogParams log_params(const Distribution& d) {
    // sigma^2 = ln(1 + cov^2). With mean 1 and sd 1 this is ln 2 = 0.693, so sigma = 0.833 and mu
    // = 0 - 0.347 = -0.347, which gives back a mean of exp(mu + sigma^2/2) = 1.
    const double s2 = std::log1p((d.sd / d.mean) * (d.sd / d.mean));
    return {std::log(d.mean) - s2 / 2, std::sqrt(s2)};
}

double cdf(const Distribution& d, double x) {
    switch (d.kind) {
        case Distribution::NORMAL:
            return normal_cdf((x - d.mean) / d.sd);
        case Distribution::LOGNORMAL: {
            // A lognormal has no probability at or below zero; this also keeps log away from zero
            // and negative numbers.
            if (x <= 0) return 0;
            const LogParams l = log_params(d);
            return normal_cdf((std::log(x) - l.mu) / l.sigma);
        }
        case Distribution::UNIFORM:
            // Below lower the ratio is negative and above upper it exceeds 1; the clamp gives the
            // flat parts of the distribution.
            return std::clamp((x - d.lower) / (d.upper - d.lower), 0.0, 1.0);
        case Distribution::TRIANGULAR: {
            if (x <= d.lower) return 0;
            if (x >= d.upper) return 1;
            const double w = d.upper - d.lower;
            // The rising part is a quadratic that reaches (mode - lower) / w at the mode; with
            // lower 0, mode 1, upper 2 and x = 1 it gives 1 / (2 * 1) = 0.5.
            if (x <= d.mode) return (x - d.lower) * (x - d.lower) / (w * (d.mode - d.lower));
            return 1 - (d.upper - x) * (d.upper - x) / (w * (d.upper - d.mode));
        }
    }
    return NaN;
}

double quantile(const Distribution& d, double u) {
    switch (d.kind) {
        case Distribution::NORMAL:
            return d.mean + d.sd * normal_quantile(u);
        case Distribution::LOGNORMAL: {
            const LogParams l = log_params(d);
            return std::exp(l.mu + l.sigma * normal_quantile(u));
        }
        case Distribution::UNIFORM:
            return d.lower + (d.upper - d.lower) * u;
        case Distribution::TRIANGULAR: {
            // f is the cumulative probability at the mode, which decides which of the two
            // quadratic pieces u inverts.
            const double w = d.upper - d.lower, f = (d.mode - d.lower) / w;
            // Inverts the rising piece: with lower 0, mode 1, upper 2, f = 0.5, and u = 0.125
            // gives sqrt(0.125 * 2 * 1) = 0.5.
            if (u < f) return d.lower + std::sqrt(u * w * (d.mode - d.lower));
            return d.upper - std::sqrt((1 - u) * w * (d.upper - d.mode));
        }
    }
    return NaN;
}

// One draw: inverse transform of a uniform number, restricted to the
// truncation range by drawing within its probabilities (no rejection, so
// every draw takes one number of the generator).
double draw_at(const Distribution& d, double u) {
    // The uniform number is mapped onto the probabilities of the truncation bounds, so the draw
    // lands inside them with the shape kept. A standard normal truncated to [0, 2] has lo = 0.5
    // and hi = 0.977, so u = 0.5 becomes 0.739 and draws about 0.64.
    if (d.truncate) {
        const double lo = cdf(d, (*d.truncate)[0]), hi = cdf(d, (*d.truncate)[1]);
        u = lo + (hi - lo) * u;
        const double x = quantile(d, u);
        // Rounding in cdf and the quantile can put a draw at a bound just outside the range; the
        // clamp keeps every truncated draw within it.
        return std::clamp(x, (*d.truncate)[0], (*d.truncate)[1]);
    }
    return quantile(d, u);
}

// Takes exactly one number of the case's generator, so the k-th parameter of a case always uses
// the k-th number whatever the distributions are.
double draw(const Distribution& d, CaseRandom& rng) { return draw_at(d, rng.uniform()); }

// A file's text, read no further than the engine reads an input; false when
// it cannot be opened or is longer.
bool read_bounded(const std::string& path, std::string& text) {
    std::error_code ec;
    // A directory can open as a stream on some platforms; it is refused first so it reads as
    // "cannot be read" and not as empty text.
    if (fs::is_directory(path, ec)) return false;
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::string s;
    char buf[65536];
    // read() fails on the last partial chunk but still sets gcount, so the second condition
    // appends that tail before the loop ends.
    while (f.read(buf, sizeof buf) || f.gcount() > 0) {
        s.append(buf, static_cast<std::size_t>(f.gcount()));
        // Stops as soon as the text passes the limit, without reading the rest of a long file; the
        // caller's text is left untouched on every failure.
        if (s.size() > MAX_FILE_CHARS) return false;
    }
    text = std::move(s);
    return true;
}

// ------------------------------------------------------------ study file

double number(const json& j, const std::string& key, const std::string& where) {
    // The three failures get distinct words: missing, and not a finite number. A text "3" is
    // refused, not converted.
    auto it = j.find(key);
    if (it == j.end()) throw StudyError(where + "\"" + key + "\" is missing");
    if (!it->is_number() || !std::isfinite(it->get<double>()))
        throw StudyError(where + "\"" + key + "\" must be a finite number");
    return it->get<double>();
}

// A text or a true/false item, its default when absent; any other type is
// refused naming the item.
std::string text_item(const json& j, const std::string& key, const std::string& where, const std::string& dflt) {
    // Absence gives the default, but a present item of the wrong type is refused and never
    // replaced by the default.
    auto it = j.find(key);
    if (it == j.end()) return dflt;
    if (!it->is_string()) throw StudyError(where + "\"" + key + "\" must be a text in quotes");
    return it->get<std::string>();
}

// Only JSON true and false count; 0, 1 or "true" are refused with the item's name.
bool flag_item(const json& j, const std::string& key, const std::string& where, bool dflt) {
    auto it = j.find(key);
    if (it == j.end()) return dflt;
    if (!it->is_boolean()) throw StudyError(where + "\"" + key + "\" must be true or false");
    return it->get<bool>();
}

std::vector<double> numbers(const json& v, const std::string& what) {
    // One bad element refuses the whole list. An empty array is accepted and gives an empty
    // vector; callers judge whether empty is allowed.
    if (!v.is_array()) throw StudyError(what + " must be a list of numbers");
    std::vector<double> out;
    for (const json& x : v) {
        if (!x.is_number() || !std::isfinite(x.get<double>())) throw StudyError(what + " must be a list of numbers");
        out.push_back(x.get<double>());
    }
    return out;
}

int soil_column_of(const json& v, const std::string& where) {
    // Only a JSON integer counts as a column number: 3.0 is read as a floating-point number and
    // falls through to the refusal.
    if (v.is_number_integer()) {
        const auto k = v.get<int64_t>();
        if (k >= 1 && k <= 19) return static_cast<int>(k);
    } else if (v.is_string()) {
        // A name maps to its position plus one, so the first name is column 1, the same numbering
        // the integer form uses.
        for (std::size_t k = 0; k < SOIL_COLUMN_NAMES.size(); ++k)
            if (v.get<std::string>() == SOIL_COLUMN_NAMES[k]) return static_cast<int>(k + 1);
    }
    std::string names;
    // The refusal lists every accepted name, joined by commas, so the user can pick one without
    // looking elsewhere.
    for (const char* n : SOIL_COLUMN_NAMES) names += std::string(names.empty() ? "" : ", ") + n;
    throw StudyError(where + "\"soil_column\" must be a column number 1 to 19 or one of " + names);
}

Distribution distribution_of(const json& p, const std::string& where) {
    Distribution d;
    // A missing "distribution" reads as an empty text and reaches the final refusal with the list
    // of kinds.
    const std::string kind = text_item(p, "distribution", where, "");
    if (kind == "normal" || kind == "lognormal") {
        d.kind = kind == "normal" ? Distribution::NORMAL : Distribution::LOGNORMAL;
        d.mean = number(p, "mean", where);
        // refuse_unread has already refused "sd" beside "cov", so only one of them is present
        // here. A cov of 0.2 on a mean of 50 gives sd = 10, and a negative mean makes the sd
        // negative, which the next check refuses.
        if (p.contains("cov")) {
            d.sd = number(p, "cov", where) * d.mean;
        } else {
            d.sd = number(p, "sd", where);
        }
        // Written as !(sd > 0) so that a NaN also fails, though number() admits only finite
        // values.
        if (!(d.sd > 0)) throw StudyError(where + "the standard deviation must be greater than 0");
        if (d.kind == Distribution::LOGNORMAL && !(d.mean > 0))
            throw StudyError(where + "a lognormal \"mean\" must be greater than 0");
    } else if (kind == "uniform") {
        d.kind = Distribution::UNIFORM;
        d.lower = number(p, "lower", where);
        d.upper = number(p, "upper", where);
        if (!(d.upper > d.lower)) throw StudyError(where + "\"upper\" must be greater than \"lower\"");
    } else if (kind == "triangular") {
        d.kind = Distribution::TRIANGULAR;
        d.lower = number(p, "lower", where);
        d.mode = number(p, "mode", where);
        d.upper = number(p, "upper", where);
        // Allows the mode at either end (a right-angled triangle) but not a zero-width range,
        // which would divide by zero in cdf and quantile.
        if (!(d.upper > d.lower) || d.mode < d.lower || d.mode > d.upper)
            throw StudyError(where + "a triangular distribution needs lower <= mode <= upper and lower < upper");
    } else {
        throw StudyError(where + "\"distribution\" must be normal, lognormal, uniform or triangular");
    }
    if (p.contains("truncate")) {
        const std::vector<double> t = numbers(p["truncate"], where + "\"truncate\"");
        if (t.size() != 2 || !(t[1] > t[0])) throw StudyError(where + "\"truncate\" must be [lower, upper] with lower < upper");
        d.truncate = std::array<double, 2>{t[0], t[1]};
        // Truncation must keep some probability: with none, every uniform number would map to one
        // point and each case would draw the same value.
        if (!(cdf(d, t[1]) - cdf(d, t[0]) > 1e-12))
            throw StudyError(where + "\"truncate\" leaves no probability to draw from");
    }
    return d;
}

std::string label_of(const StudyParameter& p) {
    if (!p.item.empty()) return p.item;
    // The default name of a soil-column parameter is its column name and depth range, such as the
    // column name followed by "2-5" for depths 2 to 5.
    return std::string(SOIL_COLUMN_NAMES[p.soil_column - 1]) + " " + num(p.from_depth) + "-" + num(p.to_depth);
}

// Sets one parameter of a case. A soil column takes the value, or scales each
// point's own value, at every point within the depth range.
bool apply(const StudyParameter& p, const Input& base, Input& in, double v, std::string& error) {
    if (p.soil_column > 0) {
        // Soil columns are numbered from 1 in the study file but indexed from 0 in a point.
        const std::size_t k = static_cast<std::size_t>(p.soil_column - 1);
        for (std::size_t i = 0; i < in.soil_points.size(); ++i) {
            const double z = in.soil_points[i].SOIL_Z;
            // The range is inclusive at both ends, the same test points_within uses to refuse a
            // range that reaches no point.
            if (z < p.from_depth || z > p.to_depth) continue;
            // A factor scales the base input's value at that point, not the case's current one, so
            // two parameters on one column do not compound; the later one wins.
            in.soil_points[i].SOIL[k] = p.factor ? base.soil_points[i].SOIL[k] * v : v;
        }
        return true;
    }
    if (p.item == "penetration") {
        // The pile's length below ground: the total length is the stickup (as
        // the case has it, set before this) plus the penetration.
        in.TL = in.PSL + (p.factor ? (base.TL - base.PSL) * v : v);
        return true;
    }
    if (p.item == "wall") {
        // The wall thickness sets the inside diameter from the outside one as
        // the case has it (a varied OD applies first when listed first).
        double w = v;
        // As a factor, v scales the base wall thickness (OD - ID) / 2. An OD of 24 with an ID of
        // 22 and a factor of 1.5 gives a wall of 1.5 and an ID of 21.
        if (p.factor) w = (base.OD - base.ID) / 2 * v;
        in.ID = in.OD - 2 * w;
        return true;
    }
    double value = v;
    if (p.factor) {
        double b = 0;
        // A generic item is scaled from its value in the base input. A name that cannot be read
        // reports its own error and stops the case.
        if (!get_input_value(base, p.item, b, error)) return false;
        value = b * v;
    }
    // set_input_value decides whether the name and value are accepted; its error text becomes the
    // case's message.
    return set_input_value(in, p.item, value, error);
}

}  // namespace

namespace {

// The keys a study file and a parameter may hold; any other is refused.
const std::vector<std::string> STUDY_KEYS = {"base",       "cpt",        "kind",   "samples",    "seed",
                                             "penetrations", "keep_files", "output", "parameters", "description",
                                             "driven_capacity", "cpt_format", "cpt_test", "srd"};
const std::vector<std::string> PARAMETER_KEYS = {"item", "soil_column", "from_depth", "to_depth", "values", "from",
                                                 "to",   "count",       "factor",     "name",     "distribution",
                                                 "mean", "sd",          "cov",        "lower",    "upper",
                                                 "mode", "truncate"};

// unknown_key gives an empty text when every key is known; otherwise its message is thrown as the
// refusal.
void refuse_unknown(const json& object, const std::vector<std::string>& known, const std::string& where) {
    if (std::string refusal = unknown_key(object, known, where); !refusal.empty()) throw StudyError(refusal);
}

// A known key the study would not read where it stands (a distribution's
// "mean" in a grid, "sd" beside "cov") is refused: nothing given is left
// aside in silence.
void refuse_unread(const json& p, bool monte_carlo, const std::string& where) {
    auto has = [&](const char* k) { return p.contains(k); };
    auto refuse_any = [&](std::initializer_list<const char*> keys, const std::string& why) {
        for (const char* k : keys)
            if (has(k)) throw StudyError(where + "\"" + k + "\" " + why);
    };
    // A named item has no depths; only a soil column reads the depth range.
    if (has("item")) refuse_any({"from_depth", "to_depth"}, "is read with \"soil_column\" only");
    if (!monte_carlo) {
        refuse_any({"distribution", "mean", "sd", "cov", "lower", "upper", "mode", "truncate"},
                   "is read by a Monte Carlo study only");
        // A grid parameter gives its values either as a list or as from/to/count, never both.
        if (has("values")) refuse_any({"from", "to", "count"}, "is not read beside \"values\"; give one or the other");
        return;
    }
    refuse_any({"values", "from", "to", "count"}, "is read by a grid study only");
    if (has("sd") && has("cov")) throw StudyError(where + "give \"sd\" or \"cov\", not both");
    // A missing or non-text distribution is left for distribution_of, which refuses it with the
    // list of kinds.
    const json* kind = has("distribution") ? &p["distribution"] : nullptr;
    if (!kind || !kind->is_string()) return;
    const std::string k = kind->get<std::string>();
    if (k == "normal" || k == "lognormal") refuse_any({"lower", "upper", "mode"}, "is not read by a " + k + " distribution");
    if (k == "uniform") refuse_any({"mean", "sd", "cov", "mode"}, "is not read by a uniform distribution");
    if (k == "triangular") refuse_any({"mean", "sd", "cov"}, "is not read by a triangular distribution");
}

// The extreme draws of a distribution: the generator's uniform numbers lie
// in [2^-54, 1 - 2^-53], and every draw is monotonic in them, so a
// distribution whose extremes and middle are finite never draws an infinity.
void refuse_overflowing(const Distribution& d, const std::string& where) {
    // The middle fractile covers distributions whose every draw is infinite. For a draw monotonic
    // in u, finite ends bound every draw between them.
    for (double u : {CaseRandom::SMALLEST_UNIFORM, 0.5, CaseRandom::LARGEST_UNIFORM})
        if (!std::isfinite(draw_at(d, u)))
            throw StudyError(where + "the distribution reaches values too large for a number (" + num(draw_at(d, u)) +
                             " at the " + num(u) + " fractile); give a narrower range");
}

// The soil points a soil-column parameter reaches, as the cases will set them.
std::size_t points_within(const Input& base, const StudyParameter& p) {
    std::size_t n = 0;
    // Adds 1 for each point whose depth lies inside the inclusive range, the same test apply uses.
    for (const SoilPoint& sp : base.soil_points) n += sp.SOIL_Z >= p.from_depth && sp.SOIL_Z <= p.to_depth;
    return n;
}

}  // namespace

bool read_study(std::string_view text, const std::string& dir, const std::string& name, Study& out,
                std::string& error) {
    // Every message of the reader starts with this prefix naming the study file, so each refusal
    // can be traced to it.
    const std::string where0 = "study file " + name + ": ";
    try {
        json j;
        // A strict parse failure keeps the parser's message and only adds the file prefix.
        if (!parse_json_strict(text, j, error)) {
            error = where0 + error;
            return false;
        }
        if (!j.is_object()) throw StudyError(where0 + "the study must be a JSON object");
        refuse_unknown(j, STUDY_KEYS, where0);
        Study s;
        const std::string kind = text_item(j, "kind", where0, "");
        if (kind != "grid" && kind != "monte_carlo") throw StudyError(where0 + "\"kind\" must be grid or monte_carlo");
        s.monte_carlo = kind == "monte_carlo";
        // A grid study has no generator, so a sample count or seed in it would be ignored and is
        // refused.
        if (!s.monte_carlo)
            for (const char* k : {"samples", "seed"})
                if (j.contains(k)) throw StudyError(where0 + "\"" + k + "\" is read by a Monte Carlo study only");
        if (!j.contains("base") || !j["base"].is_string()) throw StudyError(where0 + "\"base\" must name the input data file");
        const fs::path d(dir);
        // Names in the study file are taken relative to its own folder, so a study runs the same
        // whatever the working folder.
        s.base_path = (d / j["base"].get<std::string>()).string();
        // The length check keeps a path of just ".json" from counting as a JSON input.
        const bool json_base = s.base_path.size() > 5 && s.base_path.ends_with(".json");
        if (j.contains("cpt")) {
            if (!j["cpt"].is_string()) throw StudyError(where0 + "\"cpt\" must name the CPT data file");
            s.cpt_path = (d / j["cpt"].get<std::string>()).string();
        } else if (!json_base) {  // a JSON input carries its own CPT table
            // Without a named CPT file, a same-named ".cpt" file beside a non-JSON base is used
            // when it exists; when it does not, the cpt path stays empty and no CPT file is read.
            const fs::path beside = fs::path(s.base_path).replace_extension(".cpt");
            std::error_code ec;
            if (fs::is_regular_file(beside, ec)) s.cpt_path = beside.string();
        }
        // The CPT data file is read as the command's --cpt-format and --test read it.
        std::string cpt_format, cpt_test;
        // Both items are optional texts; an absent one stays empty for the CPT reader.
        for (auto [key, value] : {std::pair{"cpt_format", &cpt_format}, std::pair{"cpt_test", &cpt_test}})
            if (j.contains(key)) {
                if (!j[key].is_string()) throw StudyError(where0 + "\"" + key + "\" must be a text");
                *value = j[key].get<std::string>();
            }
        if (j.contains("penetrations")) s.penetrations = numbers(j["penetrations"], where0 + "\"penetrations\"");
        s.keep_files = flag_item(j, "keep_files", where0, false);
        s.driven = flag_item(j, "driven_capacity", where0, false);
        s.srd = flag_item(j, "srd", where0, false);
        // The description is read only to refuse a non-text value; the study keeps nothing of it.
        text_item(j, "description", where0, "");
        // The default output is the study file's name without its extension, placed in the study's
        // folder.
        s.output = (d / text_item(j, "output", where0, fs::path(name).stem().string())).string();
        if (s.monte_carlo) {
            // JSON reads a whole number of 0 or more as unsigned.
            const json* n = j.contains("samples") ? &j["samples"] : nullptr;
            // A negative or fractional count is not an unsigned JSON number, so it is refused here
            // along with 0 and counts above the limit.
            if (!n || !n->is_number_unsigned() || n->get<uint64_t>() < 1 ||
                n->get<uint64_t>() > static_cast<uint64_t>(MAX_STUDY_CASES))
                throw StudyError(where0 + "\"samples\" must be a whole number from 1 to " + std::to_string(MAX_STUDY_CASES) +
                                 " (10^9, the most cases a study runs)");
            // Reading as signed is exact here, since the value was just bounded by
            // MAX_STUDY_CASES.
            s.samples = j["samples"].get<int64_t>();
            if (!j.contains("seed") || !j["seed"].is_number_integer())
                throw StudyError(where0 + "\"seed\" must be a whole number");
            s.seed = j["seed"].get<uint64_t>();
        }
        if (!j.contains("parameters") || !j["parameters"].is_array() || j["parameters"].empty())
            throw StudyError(where0 + "\"parameters\" must list at least one parameter");

        std::string err;
        // The base is read before the parameters because the item checks and the soil-depth checks
        // look values up in it.
        if (json_base) {
            std::string t, ct;
            if (!read_bounded(s.base_path, t) || !input_from_json(t, s.base, err))
                throw StudyError(where0 + "base " + s.base_path + ": " + (err.empty() ? "cannot be read" : err));
            if (!s.cpt_path.empty()) {
                if (!read_bounded(s.cpt_path, ct)) throw StudyError(where0 + "cpt: CPT data file " + s.cpt_path + ": cannot be read");
                if (!read_cpt_table(ct, s.base, err, s.cpt_path, cpt_format, cpt_test))
                    throw StudyError(where0 + "cpt: " + err);
            }
        } else if (!read_input_files(s.base_path, s.cpt_path, s.base, err, cpt_format, cpt_test)) {
            throw StudyError(where0 + "base: " + err);
        }

        const auto& params = j["parameters"];
        for (std::size_t i = 0; i < params.size(); ++i) {
            const json& p = params[i];
            const std::string where = where0 + "parameters[" + std::to_string(i) + "]: ";
            if (!p.is_object()) throw StudyError(where + "a parameter must be a JSON object");
            refuse_unknown(p, PARAMETER_KEYS, where);
            refuse_unread(p, s.monte_carlo, where);
            StudyParameter sp;
            if (p.contains("item") == p.contains("soil_column"))
                throw StudyError(where + "give either \"item\" or \"soil_column\"");
            if (p.contains("item")) {
                if (!p["item"].is_string()) throw StudyError(where + "\"item\" must name an input item");
                sp.item = p["item"].get<std::string>();
                double v;
                // wall and penetration are not input items but are derived in apply, so only other
                // names are checked against the base input.
                if (sp.item != "wall" && sp.item != "penetration" && !get_input_value(s.base, sp.item, v, err))
                    throw StudyError(where + err);
            } else {
                sp.soil_column = soil_column_of(p["soil_column"], where);
                sp.from_depth = number(p, "from_depth", where);
                sp.to_depth = number(p, "to_depth", where);
                if (sp.to_depth < sp.from_depth) throw StudyError(where + "\"to_depth\" is above \"from_depth\"");
                // A range between the soil points would vary nothing: every
                // row the same, and no word of why.
                if (points_within(s.base, sp) == 0) {
                    std::string depths;
                    for (const SoilPoint& pt : s.base.soil_points) depths += (depths.empty() ? "" : ", ") + num(pt.SOIL_Z);
                    throw StudyError(where + "no soil data point of the base input lies from depth " + num(sp.from_depth) +
                                     " to " + num(sp.to_depth) + " (the points are at " +
                                     (depths.empty() ? std::string("no depth") : depths) +
                                     "); the parameter would change nothing");
                }
            }
            // Defaults to a factor for a soil column in a Monte Carlo study and to a plain value
            // in every other case; an explicit "factor" overrides both.
            sp.factor = flag_item(p, "factor", where, s.monte_carlo && sp.soil_column > 0);
            if (s.monte_carlo) {
                sp.distribution = distribution_of(p, where);
                // Refused at read time, so no case ever draws an infinity into the input.
                refuse_overflowing(*sp.distribution, where);
            } else if (p.contains("values")) {
                sp.values = numbers(p["values"], where + "\"values\"");
            } else {
                const double from = number(p, "from", where), to = number(p, "to", where);
                if (!p.contains("count") || !p["count"].is_number_integer() || p["count"].get<int64_t>() < 2 ||
                    p["count"].get<int64_t>() > 100000)
                    throw StudyError(where + "\"count\" must be a whole number from 2 to 100000");
                // The steps are fractions of to - from, which must itself be a number.
                if (!std::isfinite(to - from))
                    throw StudyError(where + "the range from " + num(from) + " to " + num(to) +
                                     " is wider than a number can hold; give a narrower range");
                const auto n = p["count"].get<int64_t>();
                // Evenly spaced values with the last set to "to" exactly, so rounding never misses
                // the end. From 0 to 1 with count 3 gives 0, 0.5 and 1.
                for (int64_t k = 0; k < n; ++k)
                    sp.values.push_back(k == n - 1 ? to : from + (to - from) * static_cast<double>(k) / static_cast<double>(n - 1));
            }
            // An explicit empty "values" list is the only way to reach here with no values, and it
            // would make the grid hold no cases.
            if (!s.monte_carlo && sp.values.empty()) throw StudyError(where + "\"values\" is empty");
            sp.name = text_item(p, "name", where, label_of(sp));
            s.parameters.push_back(std::move(sp));
        }
        if (!s.monte_carlo) {
            double n = 1;
            // The product is taken in double, so a grid of three lists of 100000 values each
            // (10^15 cases) is refused here without overflowing an integer.
            for (const auto& p : s.parameters) n *= static_cast<double>(p.values.size());
            if (n > static_cast<double>(MAX_STUDY_CASES))
                throw StudyError(where0 + "the grid holds " + num(n) + " cases, more than " +
                                 std::to_string(MAX_STUDY_CASES) + " (10^9, the most cases a study runs)");
        }
        // The study is given to the caller only once every check has passed; on failure, out is
        // left as it was.
        out = std::move(s);
        return true;
    } catch (const StudyError& e) {
        error = e.what();
    } catch (const std::exception&) {
        // Every item is checked above; should a library exception pass, its
        // wording is the library's, not the user's.
        error = where0 + "an item has a value of the wrong type";
    }
    return false;
}

bool read_study_file(const std::string& path, Study& out, std::string& error) {
    std::string text;
    if (!read_bounded(path, text)) {
        error = "study file " + path + ": cannot be read (missing, a folder, or longer than " +
                std::to_string(MAX_FILE_CHARS) + " characters)";
        return false;
    }
    const fs::path p(path);
    // Passes the file's folder so that names inside the study resolve beside it, and the path
    // itself so that messages name the file.
    return read_study(text, p.parent_path().string(), path, out, error);
}

// For a grid the product of the value counts; read_study has already refused products above
// MAX_STUDY_CASES, so it fits.
int64_t case_count(const Study& s) {
    if (s.monte_carlo) return s.samples;
    int64_t n = 1;
    for (const auto& p : s.parameters) n *= static_cast<int64_t>(p.values.size());
    return n;
}

StudyCase make_case(const Study& s, int64_t index) {
    StudyCase c;
    c.index = index;
    c.input = s.base;
    c.driven = s.driven;
    c.srd = s.srd;
    if (s.monte_carlo) {
        // Each case seeds its own generator from the study seed and its index, so cases may be
        // made in any order or on any thread and still draw the same values.
        CaseRandom rng(s.seed, index);
        for (const auto& p : s.parameters) c.values.push_back(draw(*p.distribution, rng));
    } else {
        // The first parameter varies slowest.
        std::vector<double> v(s.parameters.size());
        int64_t rest = index;
        // Decodes the index as a mixed-radix number with the last parameter as its lowest digit.
        // With 3 and 2 values, index 4 gives the second parameter's values[0] (4 % 2) and the
        // first's values[2] (2 % 3).
        for (std::size_t k = s.parameters.size(); k-- > 0;) {
            const auto n = static_cast<int64_t>(s.parameters[k].values.size());
            v[k] = s.parameters[k].values[static_cast<std::size_t>(rest % n)];
            rest /= n;
        }
        c.values = v;
    }
    // Messages name what the user has: the case by its index and values,
    // the base file's record and item.
    std::string values;
    // The label lists every parameter with the value of this case, in the study's order.
    for (std::size_t k = 0; k < s.parameters.size(); ++k)
        values += (k ? ", " : "") + s.parameters[k].name + " = " + num(c.values[k]);
    c.label = "study case " + std::to_string(index) + ": " + values;
    c.base_name = s.base_path;
    c.cpt_name = s.cpt_path;
    // A penetration applies last, so that the total length follows a stickup
    // varied in the same case whatever the order of the parameters.
    for (const bool penetration : {false, true})
        for (std::size_t k = 0; k < s.parameters.size() && c.error.empty(); ++k) {
            const StudyParameter& p = s.parameters[k];
            if ((p.item == "penetration") != penetration) continue;
            std::string err;
            // A failure does not throw: the case carries the message and run_case reports it in
            // the row without running the analysis.
            if (!apply(p, s.base, c.input, c.values[k], err)) {
                const std::string record = input_item_record(s.base, p.item);
                c.error = "input data file " + s.base_path + " (" + c.label + ")" +
                          (record.empty() ? "" : ", " + record) + ", item " + p.item + ": " + err;
            }
        }
    return c;
}

namespace {

// An empty pattern would match at every position without end, so it does nothing.
void replace_all(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    // The search continues after the inserted text, so a replacement that contains the pattern is
    // not matched again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

// The study is not needed to run a case; this form forwards to the one taking only the case.
StudyRow run_case(const Study&, const StudyCase& c, TextRun* text) { return run_case(c, text); }

StudyRow run_case(const StudyCase& c, TextRun* text) {
    StudyRow row;
    row.index = c.index;
    row.values = c.values;
    // NUNIT 1 selects English units (ft and kips); any other value gives metric units.
    const bool en = c.input.NUNIT == 1;
    row.length_unit = en ? "ft" : "m";
    row.force_unit = en ? "kips" : "kN";
    // A case that failed to build is reported with its message and the row's default result code,
    // and no analysis runs.
    if (!c.error.empty()) {
        row.message = c.error;
        return row;
    }
    std::string in_text, cpt_text, err;
    // The analysis reads text, so the case's input is written out first; either writer's error
    // becomes the row's message.
    if (!write_input_text(c.input, in_text, err) || !write_cpt_text(c.input, cpt_text, err)) {
        row.message = err;
        return row;
    }
    // The engine sees these case names; they are rewritten in the message below to the user's file
    // names.
    const std::string name = "case" + std::to_string(c.index) + ".in";
    const std::string cpt_name = "case" + std::to_string(c.index) + ".cpt";
    Results r;
    // Cases run side by side, each on its own thread: a case starts none.
    AnalysisRequest request;
    request.input = name;
    request.cpt = cpt_name;
    request.input_text = in_text;
    // The CPT text is given only when the case has a table to write.
    if (!cpt_text.empty()) request.cpt_text = cpt_text;
    request.driven_capacity = c.driven;
    request.threads = 0;
    request.report_text = text != nullptr;
    if (text) {
        *text = analyse(request);
        // With a text run requested, the full text is kept for the caller and the results are
        // copied from it.
        r = text->results;
    } else {
        r = analyse(request).results;
    }
    row.result_code = r.result_code;
    row.message = r.stop_message;
    // The engine names the case's own text; the user has the base file.
    if (!c.base_name.empty()) {
        replace_all(row.message, "input data file " + name, "input data file " + c.base_name + " (" + c.label + ")");
        if (!c.cpt_name.empty())
            replace_all(row.message, "CPT data file " + cpt_name, "CPT data file " + c.cpt_name + " (" + c.label + ")");
        // The bare case name is replaced only when it is not part of the base path, since
        // otherwise it would match again inside the file names just written into the message.
        if (c.base_name.find(name) == std::string::npos) replace_all(row.message, name, c.base_name + " (" + c.label + ")");
    }
    for (const MethodResult& m : r.methods) {
        CapacityCurve cv;
        cv.slot = m.slot;
        for (const CapacityRow& cr : m.rows) {
            cv.penetration.push_back(cr.penetration);
            cv.ultimate.push_back(cr.ultimate);
        }
        // A penetration with no driven value holds NaN so that driven and ultimate values stay
        // aligned by index.
        for (const DrivenRow& d : m.driven) cv.driven.push_back(d.has_value ? d.ultimate : NaN);
        // A driven list that does not match the penetrations is dropped, and capacity_at then
        // reads the ultimate values.
        if (cv.driven.size() != cv.penetration.size()) cv.driven.clear();
        row.curves.push_back(std::move(cv));
    }
    if (c.srd && r.result_code == 0) {
        // The case's table came from a sounding: its sleeve friction and u2
        // beside the rows, as a run of the sounding file has them.
        add_sounding(c.input, r.cpt);
        const Driveability d = soil_resistance_to_driving(r);
        // The governing best estimate at the deepest row, taken as the value at the tip.
        if (!d.rows.empty()) row.srd_at_tip = d.rows.back().governing;
    }
    return row;
}

std::vector<int> study_methods(const Study& s) {
    std::vector<int> out;
    // Slots 1 to 9, in order: a method is listed when the base input turns it on or when any
    // parameter varies its METHOD_ON item, since some cases may turn it on.
    for (int k = 1; k <= 9; ++k) {
        bool on = s.base.METHOD_ON[static_cast<std::size_t>(k - 1)] == 1;
        for (const auto& p : s.parameters)
            if (p.item == "METHOD_ON(" + std::to_string(k) + ")") on = true;
        if (on) out.push_back(k);
    }
    return out;
}

double capacity_at(const StudyRow& row, int slot, double pen) {
    for (const CapacityCurve& c : row.curves) {
        if (c.slot != slot) continue;
        const auto& x = c.penetration;
        // The driven curve is read when present, otherwise the ultimate one.
        const auto& y = c.driven.empty() ? c.ultimate : c.driven;
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (x[i] == pen) return y[i];
            // Linear interpolation between the two penetrations around the requested one. With
            // penetrations 10 and 20 holding 100 and 200, a penetration of 15 gives 150.
            if (i > 0 && x[i - 1] < pen && pen < x[i]) {
                const double t = (pen - x[i - 1]) / (x[i] - x[i - 1]);
                return y[i - 1] + t * (y[i] - y[i - 1]);
            }
        }
        // Only the first curve of the slot is searched; a penetration outside its range gives NaN.
        return NaN;
    }
    return NaN;
}

double capacity_at_tip(const StudyRow& row, int slot) {
    for (const CapacityCurve& c : row.curves)
        if (c.slot == slot && !c.ultimate.empty()) return c.ultimate.back();
    return NaN;
}

namespace {

// The unit of a parameter's values, for its column heading.
std::string parameter_unit(const Study& s, const StudyParameter& p) {
    // A factor has no unit, whatever item it scales.
    if (p.factor) return "factor";
    const bool en = s.base.NUNIT == 1;
    const std::string len = en ? "ft" : "m", dia = en ? "in" : "mm", stress = en ? "psf" : "kPa";
    const std::string& it = p.item;
    auto starts = [&](const char* pre) { return it.rfind(pre, 0) == 0; };
    if (p.soil_column > 0 || starts("SOIL(")) {
        int k = p.soil_column;
        if (k == 0) {
            const auto comma = it.find(',');
            // For an item such as "SOIL(i,k)", the column number is read after the comma; with no
            // comma the column is 0 and there is no unit.
            k = comma == std::string::npos ? 0 : std::atoi(it.c_str() + comma + 1);
        }
        switch (k) {
            case 3: return en ? "pcf" : "kN/m3";
            case 4: return "degrees";
            case 6: case 7: case 8: case 12: case 13: case 14: return stress;
            case 17: case 18: return dia;
            default: return "";
        }
    }
    if (it == "TL" || it == "penetration" || it == "PSL" || it == "ZFL" || it == "DZ" || it == "PROFILE_DEPTH" || it == "ENH_LEN" ||
        it == "CRIT_DEPTH" || starts("SOIL_Z") || starts("TZ_DEPTH") || starts("AREA_DIST") || starts("CPT_Z"))
        return len;
    if (it == "OD" || it == "ID" || it == "wall" || it == "ENH_ID" || it == "PERIMETER") return dia;
    if (it == "EPILE") return en ? "psi" : "kPa";
    if (it == "BATTER" || it == "TAPER_ANGLE") return "degrees";
    if (starts("CPT_QC")) return stress;
    return "";
}

}  // namespace

// The headings must follow the order of study_cells: case, one per parameter, result code,
// message, then for each method the tip value and each penetration, and last the driving
// resistance.
std::vector<std::string> study_columns(const Study& s) {
    std::vector<std::string> out{"case"};
    for (const auto& p : s.parameters) {
        const std::string u = parameter_unit(s, p);
        out.push_back(u.empty() ? p.name : p.name + " (" + u + ")");
    }
    out.push_back("result_code");
    out.push_back("message");
    const bool en = s.base.NUNIT == 1;
    const std::string len = en ? "ft" : "m", force = en ? "kips" : "kN";
    for (int slot : study_methods(s)) {
        const std::string key = method_key(slot);
        out.push_back(key + " ultimate at tip (" + force + ")");
        for (double pen : s.penetrations)
            out.push_back(key + (s.driven ? " ultimate, pile driven to " : " ultimate of the final pile at ") + num(pen) +
                          " " + len + " (" + force + ")");
    }
    if (s.srd) out.push_back("soil resistance to driving at tip, governing best estimate (" + force + ")");
    return out;
}

std::vector<Cell> study_cells(const Study& s, const StudyRow& row) {
    std::vector<Cell> out;
    // Each cell is a flag for text, a number and a text; only the message is a text cell.
    out.push_back({false, static_cast<double>(row.index), {}});
    for (double v : row.values) out.push_back({false, v, {}});
    // Parameters the row lacks a value for are filled with NaN so the row keeps as many cells as
    // there are headings.
    for (std::size_t k = row.values.size(); k < s.parameters.size(); ++k) out.push_back({false, NaN, {}});
    out.push_back({false, static_cast<double>(row.result_code), {}});
    out.push_back({true, 0, row.message});
    for (int slot : study_methods(s)) {
        out.push_back({false, capacity_at_tip(row, slot), {}});
        for (double pen : s.penetrations) out.push_back({false, capacity_at(row, slot, pen), {}});
    }
    if (s.srd) out.push_back({false, row.srd_at_tip, {}});
    return out;
}

double fractile(std::vector<double> v, double p) {
    // NaN values, such as capacities outside a curve, are removed before sorting; when none is
    // left the fractile is NaN.
    v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return std::isnan(x); }), v.end());
    if (v.empty()) return NaN;
    std::sort(v.begin(), v.end());
    // Linear interpolation between sorted values at position p * (n - 1). With values 1, 2, 3, 4
    // and p = 0.5, h = 1.5 and the result is 2 + 0.5 * (3 - 2) = 2.5.
    const double h = p * static_cast<double>(v.size() - 1);
    const auto lo = static_cast<std::size_t>(std::floor(h));
    // At p = 1, lo is the last index; the min keeps hi on it instead of one past the end.
    const std::size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (h - static_cast<double>(lo)) * (v[hi] - v[lo]);
}

}  // namespace torva
