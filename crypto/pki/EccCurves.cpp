/*
 * Supplies elliptic curves by id and the point and scalar arithmetic done on them. One list joins
 * the crypto library's built-in curves with the five added here. A lookup checks the id against
 * that list, builds the group together with its derived constants (field sizes, Montgomery values
 * for the field and for the order), and keeps the result in a mutex-guarded map for the life of
 * the process. The pki helpers take such a finished curve: they turn affine coordinates into
 * stored X, Y, Z fields and back, add and negate points, draw scalars and invert them modulo the
 * order.
 */
#include "crypto/pki/EccCurves.h"

#include <openssl/obj_mac.h>

#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "crypto/pki/NumberField.h"

using pki::BnCtxPtr;
using pki::BnPtr;
using pki::EcPointPtr;

namespace {

// Field types of the parameter records.
constexpr int kFieldPrime = 406;
constexpr int kFieldCompactBinary = 10000;

// An added curve's parameter record, in hex. A compact binary field gives
// its reduction polynomial by exponents instead of a prime.
struct AddedCurve {
    int nId;
    const char* pszComment;
    int nFieldType;
    int nParamLen;
    int nCofactor;
    // Null for a compact binary field. BuildAddedGroup then starts from an empty number and fills
    // it from aPolyExponents.
    const char* pszPrime;
    // Example: {193, 15, 0, -1} stands for x^193 + x^15 + 1. The -1 ends the list for the
    // library's conversion, so it must stay within the four entries. Prime records hold {0}, which
    // is not read.
    int aPolyExponents[4];  // highest first, ending in 0 then -1
    const char* pszA;
    const char* pszB;
    const char* pszX;
    const char* pszY;
    const char* pszOrder;
};

// CurveList pairs these records with their comments by position, after the library's own. The
// library refuses a generator that is off the curve, so a mistyped coordinate or coefficient shows
// up as a failed build of that curve and not as wrong results later.
const AddedCurve kAddedCurves[kEccAddedCurves] = {
    {kCurveWapip192v1,
     "WAPI curve over a 192 bit prime field (wapip192v1)",
     kFieldPrime,
     24,
     1,
     "BDB6F4FE3E8B1D9E0DA8C0D46F4C318CEFE4AFE3B6B8551F",
     {0},
     "BB8E5E8FBC115E139FE6A814FE48AAA6F0ADA1AA5DF91985",
     "1854BEBDC31B21B7AEFC80AB0ECD10D5B1B3308E6DBF11C1",
     "4AD5F7048DE709AD51236DE65E4D4B482C836DC6E4106640",
     "02BB3A02D4AAADACAE24817A4CA3A1B014B5270432DB27D2",
     "BDB6F4FE3E8B1D9E0DA8C0D40FC962195DFAE76F56564677"},
    {kCurveSm2p256v1,
     "SM2 recommended curve over a 256 bit prime field (sm2p256v1)",
     kFieldPrime,
     32,
     1,
     "FFFFFFFEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00000000FFFFFFFFFFFFFFFF",
     {0},
     "FFFFFFFEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00000000FFFFFFFFFFFFFFFC",
     "28E9FA9E9D9F5E344D5A9E4BCF6509A7F39789F515AB8F92DDBCBD414D940E93",
     "32C4AE2C1F1981195F9904466A39C9948FE30BBFF2660BE1715A4589334C74C7",
     "BC3736A2F4F6779C59BDCEE36B692153D0A9877CC62A474002DF32E52139F0A0",
     "FFFFFFFEFFFFFFFFFFFFFFFFFFFFFFFF7203DF6B21C6052B53BBF40939D54123"},
    {kCurveSm2p256v2,
     "SM2 example curve over a 256 bit prime field (sm2p256v2)",
     kFieldPrime,
     32,
     1,
     "8542D69E4C044F18E8B92435BF6FF7DE457283915C45517D722EDB8B08F1DFC3",
     {0},
     "787968B4FA32C3FD2417842E73BBFEFF2F3C848B6831D7E0EC65228B3937E498",
     "63E4C6D3B23B0C849CF84241484BFE48F61D59A5B16BA06E6E12D1DA27C5249A",
     "421DEBD61B62EAB6746434EBC3CC315E32220B3BADD50BDC4C4E6C147FEDD43D",
     "0680512BCBB42C07D47349D2153B70C4E5D7FDFCBFA36EA1A85841B9E46E09A2",
     "8542D69E4C044F18E8B92435BF6FF7DD297720630485628D5AE74EE7C32E79B7"},
    {kCurveSm2f2m193v1,
     "SM2 curve over a 193 bit binary field (sm2f2m193v1)",
     kFieldCompactBinary,
     25,
     4,
     nullptr,
     {193, 15, 0, -1},
     "00",
     "002FE22037B624DBEBC4C618E13FD998B1A18E1EE0D05C46FB",
     "00D78D47E85C93644071BC1C212CF994E4D21293AAD8060A84",
     "00615B9E98A31B7B2FDDEEECB76B5D875586293725F9D2FC0C",
     "80000000000000000000000043E9885C46BF45D8C5EBF3A1"},
    {kCurveSm2f2m257v2,
     "SM2 example curve over a 257 bit binary field (sm2f2m257v2)",
     kFieldCompactBinary,
     33,
     4,
     nullptr,
     {257, 12, 0, -1},
     "00",
     "00E78BCD09746C202378A7E72B12BCE00266B9627ECB0B5A25367AD1AD4CC6242B",
     "00CDB9CA7F1E6B0441F658343F4B10297C0EF9B6491082400A62E7A7485735FADD",
     "013DE74DA65951C4D76DC89220D5F7777A611B1C38BAE260B175951DC8060C2B3E",
     "7FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFBC972CF7E6B6F900945B3C6A0CF6161D"},
};

// The position is the size index that blobs carry, so reordering the entries would make stored
// keys select another curve.
constexpr int kEccTable[kEccCurveTableSize] = {kCurveSecp192k1, kCurveSecp224r1, kCurvePrime256v1,
                                               kCurveSecp384r1, kCurveSecp521r1};
// Indexed like kEccTable. Positions 1 and 2 are both 256-bit curves, so here the field size does
// not identify a curve and the index has to be kept.
constexpr int kSm2Table[kEccCurveTableSize] = {kCurveWapip192v1, kCurveSm2p256v1, kCurveSm2p256v2,
                                               kCurveSm2f2m193v1, kCurveSm2f2m257v2};
constexpr const char kTableMark[] = "(*)";

bool InEccTable(int nId) {
    for (int id : kEccTable) {
        if (id == nId) return true;
    }
    return false;
}

// The list, built once: the library's entries (with their comments, marked
// for the ECC table's curves), then the added ones.
struct CurveList {
    // The comment pointers in these entries point into the strings of the vector below. The object
    // must therefore stay where it was built, and comments must not change afterwards; List()
    // meets both by constructing it in place as a constant static.
    std::vector<EccCurveInfo> entries;
    std::vector<std::string> comments;

    CurveList() {
        // A null buffer makes the library return just the number of its curves; the second call
        // then fills a vector of that size.
        size_t nBuiltin = EC_get_builtin_curves(nullptr, 0);
        std::vector<EC_builtin_curve> builtin(nBuiltin);
        EC_get_builtin_curves(builtin.data(), nBuiltin);
        comments.reserve(nBuiltin + kEccAddedCurves);
        for (const EC_builtin_curve& c : builtin) {
            std::string comment = c.comment != nullptr ? c.comment : "";
            comments.push_back(InEccTable(c.nid) ? kTableMark + comment : comment);
        }
        for (const AddedCurve& c : kAddedCurves)
            comments.emplace_back(c.pszComment);
        // Entries are made in a second pass, once comments is complete. A c_str() taken while
        // strings were still being added could dangle if the vector moved them. Added curve i
        // finds its comment at nBuiltin + i because both passes use the same order.
        for (size_t i = 0; i < nBuiltin; ++i)
            entries.push_back({builtin[i].nid, comments[i].c_str()});
        for (int i = 0; i < kEccAddedCurves; ++i)
            entries.push_back(
                {kAddedCurves[i].nId, comments[nBuiltin + static_cast<size_t>(i)].c_str()});
    }
};

// The static is initialised once even when several threads make the first call, and it is
// read-only from then on, so readers need no lock.
const CurveList& List() {
    static const CurveList s_List;
    return s_List;
}

const AddedCurve* FindAdded(int nId) {
    for (const AddedCurve& c : kAddedCurves) {
        if (c.nId == nId) return &c;
    }
    return nullptr;
}

// BN_hex2bn allocates the number because p starts as null, and the returned pointer takes
// ownership. A parse or memory failure gives null, which BuildAddedGroup tests for all values
// together.
BnPtr FromHex(const char* pszHex) {
    BIGNUM* p = nullptr;
    if (BN_hex2bn(&p, pszHex) == 0) return nullptr;
    return BnPtr(p);
}

// The group of an added curve from its parameter record.
EC_GROUP* BuildAddedGroup(const AddedCurve& c, BN_CTX* ctx) {
    // For a binary field p begins as an empty number and receives the reduction polynomial further
    // down. The group constructors copy what they need, so these temporaries can go at return; the
    // caller owns the resulting group.
    BnPtr p = c.pszPrime != nullptr ? FromHex(c.pszPrime) : pki::NewBn();
    BnPtr a = FromHex(c.pszA), b = FromHex(c.pszB), x = FromHex(c.pszX), y = FromHex(c.pszY),
          order = FromHex(c.pszOrder), cofactor = pki::NewBn();
    if (!p || !a || !b || !x || !y || !order || !cofactor ||
        !BN_set_word(cofactor.get(), static_cast<BN_ULONG>(c.nCofactor))) {
        return nullptr;
    }
    EC_GROUP* pGroup = nullptr;
    if (c.nFieldType == kFieldPrime) {
        pGroup = EC_GROUP_new_curve_GFp(p.get(), a.get(), b.get(), ctx);
    } else {
        if (BN_GF2m_arr2poly(c.aPolyExponents, p.get()) != 1) return nullptr;
        pGroup = EC_GROUP_new_curve_GF2m(p.get(), a.get(), b.get(), ctx);
    }
    if (pGroup == nullptr) return nullptr;
    EcPointPtr g = pki::NewPoint(pGroup);
    // Setting the coordinates also checks the curve equation, so a generator that does not satisfy
    // it ends here. The raw group pointer has no owner yet and must be freed by hand on this path.
    if (!g || EC_POINT_set_affine_coordinates(pGroup, g.get(), x.get(), y.get(), ctx) != 1 ||
        EC_GROUP_set_generator(pGroup, g.get(), order.get(), cofactor.get()) != 1) {
        EC_GROUP_free(pGroup);
        return nullptr;
    }
    return pGroup;
}

// Decides how coordinates are stored: BuildCurve gives a prime curve the Montgomery form exactly
// when its prime is not one of these five. Changing the list would change the meaning of stored
// points.
bool IsNistPrime(const BIGNUM* p) {
    const BIGNUM* apNist[] = {BN_get0_nist_prime_192(), BN_get0_nist_prime_224(),
                              BN_get0_nist_prime_256(), BN_get0_nist_prime_384(),
                              BN_get0_nist_prime_521()};
    for (const BIGNUM* q : apNist) {
        if (BN_cmp(p, q) == 0) return true;
    }
    return false;
}

// Montgomery multiplication modulo a curve's order on N 64-bit limbs (N
// fixed at compile time, so that the loops unroll), with a final subtraction
// by mask: no step depends on the values. r may alias a or b.
template <int N>
void OrderMontMul(uint64_t* r, const uint64_t* a, const uint64_t* b, const uint64_t* m,
                  uint64_t m0) {
    // A product of two limbs plus two further limbs is at most (2^64 - 1)^2 + 2(2^64 - 1) = 2^128
    // - 1, so the sums below cannot overflow this type.
    typedef unsigned __int128 u128;
    // Gives a b R^-1 mod m with R = 2^(64N), for a and b below m. The running sum stays in t and r
    // is written in the last loop, which is what lets r alias an input.
    uint64_t t[N + 2] = {};
    for (int i = 0; i < N; ++i) {
        uint64_t carry = 0;
        for (int j = 0; j < N; ++j) {
            u128 s = static_cast<u128>(a[i]) * b[j] + t[j] + carry;
            t[j] = static_cast<uint64_t>(s);
            carry = static_cast<uint64_t>(s >> 64);
        }
        u128 s = static_cast<u128>(t[N]) + carry;
        t[N] = static_cast<uint64_t>(s);
        t[N + 1] = static_cast<uint64_t>(s >> 64);
        // m0 is -m^-1 mod 2^64, so adding q m makes the lowest limb zero. That limb is dropped and
        // just its carry kept, while the loop stores each result one place lower: this is the
        // division by 2^64 of each round.
        const uint64_t q = t[0] * m0;
        s = static_cast<u128>(q) * m[0] + t[0];
        carry = static_cast<uint64_t>(s >> 64);
        for (int j = 1; j < N; ++j) {
            s = static_cast<u128>(q) * m[j] + t[j] + carry;
            t[j - 1] = static_cast<uint64_t>(s);
            carry = static_cast<uint64_t>(s >> 64);
        }
        s = static_cast<u128>(t[N]) + carry;
        t[N - 1] = static_cast<uint64_t>(s);
        t[N] = t[N + 1] + static_cast<uint64_t>(s >> 64);
    }
    // t - m, kept unless it borrows while t fits N limbs.
    uint64_t d[N];
    // After the rounds t is below 2m, so a single subtraction is enough. A negative difference
    // wraps around and sets the upper half of s, whose low bit is the borrow.
    uint64_t borrow = 0;
    for (int j = 0; j < N; ++j) {
        u128 s = static_cast<u128>(t[j]) - m[j] - borrow;
        d[j] = static_cast<uint64_t>(s);
        borrow = static_cast<uint64_t>(s >> 64) & 1;
    }
    // When t[N] is 1 the value exceeds N limbs and is surely above m, so the difference is right
    // even though the low limbs borrowed.
    const uint64_t keepT = 0 - ((borrow & ~t[N]) & 1);  // all ones: t is below m
    for (int j = 0; j < N; ++j)
        r[j] = (t[j] & keepT) | (d[j] & ~keepT);
}

constexpr int kWindowBits = 4;

// acc = x^(order - 2) R for x R given: 4-bit windows of the public exponent.
template <int N>
void OrderInversePow(uint64_t* acc, const uint64_t* xR, const EccCurve& c) {
    // Fermat's theorem: for a prime order q, x^(q - 2) is the inverse of x. With q = 7 and x = 3
    // this is 3^5 = 243 = 5 mod 7, and 3 * 5 = 15 = 1. The window pattern comes from the order, so
    // neither branches nor table indexes depend on x.
    const uint64_t* m = c.aOrder;
    const uint64_t m0 = c.nOrderFactor;
    uint64_t table[1 << kWindowBits][N];  // xR^i for i = 0 to 15 (0 unused)
    std::memcpy(table[1], xR, sizeof(table[1]));
    for (int i = 2; i < (1 << kWindowBits); ++i)
        OrderMontMul<N>(table[i], table[i - 1], xR, m, m0);
    uint64_t e[N];
    std::memcpy(e, m, sizeof(e));
    e[0] -= 2;  // the order is odd and above 2: no borrow
    bool bStarted = false;
    // Walks the exponent from its top window down. Four squarings move the power up by one window
    // and the table entry adds the new digit; with N = 4 the first window starts at bit 252.
    for (int nBit = 64 * N - kWindowBits; nBit >= 0; nBit -= kWindowBits) {
        const unsigned w = static_cast<unsigned>((e[nBit / 64] >> (nBit % 64)) & 0xF);
        // Leading zero windows are skipped, and the first non-zero one loads acc by copy. This
        // avoids needing R mod m as a starting 1. Zero windows later on still need their squarings
        // but no multiplication, so table[0] can stay unset.
        if (bStarted) {
            for (int k = 0; k < kWindowBits; ++k)
                OrderMontMul<N>(acc, acc, acc, m, m0);
            if (w != 0) OrderMontMul<N>(acc, acc, table[w], m, m0);
        } else if (w != 0) {
            std::memcpy(acc, table[w], sizeof(table[w]));
            bStarted = true;
        }
    }
    // The table holds powers of the number being inverted, which may be secret, and a plain memset
    // could be optimised away.
    OPENSSL_cleanse(table, sizeof(table));
}

// The order's Montgomery data of a curve; false when the order is too long.
bool SetOrderMont(EccCurve* c, BN_CTX* ctx) {
    const BIGNUM* order = c->Order();
    // Whole 64-bit limbs, rounded up: a 521-bit order takes (521 + 63) / 64 = 9. An even order is
    // refused because it has no inverse modulo 2^64.
    const int n = (BN_num_bits(order) + 63) / 64;
    if (n > EccCurve::kMaxOrderLimbs || !BN_is_odd(order)) return false;
    c->nOrderLimbs = n;
    // Little-endian bytes are written straight over the limbs, which relies on a little-endian
    // host.
    if (BN_bn2lebinpad(order, reinterpret_cast<unsigned char*>(c->aOrder), 8 * n) < 0) return false;
    // An odd m satisfies m * m = 1 mod 8, so starting from m itself gives 3 correct bits. Each
    // step doubles them: 6, 12, 24, 48, 96, which passes the 64 needed.
    uint64_t x = c->aOrder[0];  // Newton's iteration for m^-1 mod 2^64
    for (int i = 0; i < 6; ++i)
        x *= 2 - c->aOrder[0] * x;
    // Stored negated, since OrderMontMul adds a multiple of m to clear a limb.
    c->nOrderFactor = 0 - x;
    BnPtr r2 = pki::NewBn();
    // R^2 mod order with R = 2^(64n), so multiplying by it in Montgomery form brings a number into
    // that form. For n = 4 this is 2^512 mod order.
    return r2 && BN_set_bit(r2.get(), 128 * n) && BN_mod(r2.get(), r2.get(), order, ctx) &&
           BN_bn2lebinpad(r2.get(), reinterpret_cast<unsigned char*>(c->aOrderR2), 8 * n) >= 0;
}

// Also used on half-built curves. The library's free functions ignore null, so members not yet set
// must be null; r and rInv have values just for Montgomery curves.
void FreeCurve(EccCurve* c) {
    EC_GROUP_free(c->pGroup);
    BN_free(c->p);
    BN_free(c->a);
    BN_free(c->b);
    BN_free(c->r);
    BN_free(c->rInv);
    delete c;
}

EccCurve* BuildCurve(int nId) {
    // Ids outside the list are refused before anything is allocated.
    bool bListed = false;
    for (const EccCurveInfo& e : List().entries)
        bListed = bListed || e.nId == nId;
    if (!bListed) return nullptr;
    BnCtxPtr ctx = pki::NewBnCtx();
    if (!ctx) return nullptr;
    const AddedCurve* pAdded = FindAdded(nId);
    EccCurve* c = new EccCurve;
    c->nId = nId;
    c->pGroup =
        pAdded != nullptr ? BuildAddedGroup(*pAdded, ctx.get()) : EC_GROUP_new_by_curve_name(nId);
    c->p = BN_new();
    c->a = BN_new();
    c->b = BN_new();
    if (c->pGroup == nullptr || c->p == nullptr || c->a == nullptr || c->b == nullptr ||
        EC_GROUP_get_curve(c->pGroup, c->p, c->a, c->b, ctx.get()) != 1) {
        FreeCurve(c);
        return nullptr;
    }
    c->bBinary = EC_GROUP_get_field_type(c->pGroup) == NID_X9_62_characteristic_two_field;
    c->nFieldBits = EC_GROUP_get_degree(c->pGroup);
    // Both sizes round up: 193 field bits give 7 words of 32 bits and 25 bytes; 521 bits give 17
    // words and 66 bytes.
    c->nFieldWords = (c->nFieldBits + 31) / 32;
    c->nCoordBytes = (c->nFieldBits + 7) / 8;
    c->nCofactor = static_cast<int>(BN_get_word(EC_GROUP_get0_cofactor(c->pGroup)));
    if (c->bBinary) {
        // The exponent form of the reduction polynomial, which the BN_GF2m_*_arr calls in Field
        // take in place of p.
        if (BN_GF2m_poly2arr(c->p, c->aPoly, static_cast<int>(std::size(c->aPoly))) <= 0) {
            FreeCurve(c);
            return nullptr;
        }
    } else if (!IsNistPrime(c->p)) {
        // R = 2^(32 * nFieldWords) mod p and its inverse, for moving coordinates into and out of
        // Montgomery form. For a 256-bit prime R is 2^256 mod p. This R belongs to the field and
        // is separate from the one for the order.
        c->bMontgomery = true;
        c->r = BN_new();
        c->rInv = BN_new();
        if (c->r == nullptr || c->rInv == nullptr || !BN_set_bit(c->r, 32 * c->nFieldWords) ||
            !BN_mod(c->r, c->r, c->p, ctx.get()) ||
            BN_mod_inverse(c->rInv, c->r, c->p, ctx.get()) == nullptr) {
            FreeCurve(c);
            return nullptr;
        }
    }
    if (!SetOrderMont(c, ctx.get())) {
        FreeCurve(c);
        return nullptr;
    }
    return c;
}

// Field arithmetic of either kind of field.
class Field {
public:
    Field(const EccCurve& curve, BN_CTX* ctx) : m_c(curve), m_ctx(ctx) {}

    bool Mul(BIGNUM* r, const BIGNUM* a, const BIGNUM* b) const {
        return m_c.bBinary ? BN_GF2m_mod_mul_arr(r, a, b, m_c.aPoly, m_ctx) == 1
                           : BN_mod_mul(r, a, b, m_c.p, m_ctx) == 1;
    }
    bool Sqr(BIGNUM* r, const BIGNUM* a) const {
        return m_c.bBinary ? BN_GF2m_mod_sqr_arr(r, a, m_c.aPoly, m_ctx) == 1
                           : BN_mod_sqr(r, a, m_c.p, m_ctx) == 1;
    }
    bool Inv(BIGNUM* r, const BIGNUM* a) const {
        return m_c.bBinary ? BN_GF2m_mod_inv_arr(r, a, m_c.aPoly, m_ctx) == 1
                           : BN_mod_inverse(r, a, m_c.p, m_ctx) != nullptr;
    }
    bool Add(BIGNUM* r, const BIGNUM* a, const BIGNUM* b) const {
        return m_c.bBinary ? BN_GF2m_add(r, a, b) == 1 : BN_mod_add(r, a, b, m_c.p, m_ctx) == 1;
    }
    bool Sub(BIGNUM* r, const BIGNUM* a, const BIGNUM* b) const {
        // In a binary field subtraction equals addition, a bitwise exclusive or, and it cannot
        // leave the field, so no reduction follows.
        return m_c.bBinary ? BN_GF2m_add(r, a, b) == 1 : BN_mod_sub(r, a, b, m_c.p, m_ctx) == 1;
    }

private:
    const EccCurve& m_c;
    BN_CTX* m_ctx;
};

// A frame of temporary numbers from a BN_CTX, released on every path.
class CtxFrame {
public:
    explicit CtxFrame(BN_CTX* ctx) : m_ctx(ctx) { BN_CTX_start(ctx); }
    ~CtxFrame() { BN_CTX_end(m_ctx); }
    CtxFrame(const CtxFrame&) = delete;
    CtxFrame& operator=(const CtxFrame&) = delete;
    // Once one request fails, later ones in the same frame return null too. Callers therefore test
    // just the last number they fetched.
    BIGNUM* Get() { return BN_CTX_get(m_ctx); }

private:
    BN_CTX* m_ctx;
};

}  // namespace

int EccGetCurveCount() {
    return static_cast<int>(List().entries.size());
}

// Returns the full count whatever nMax is, so a call with null gives the size to allocate. The
// copied entries point to comment strings owned by the list, which stay valid for the process.
int EccGetCurves(EccCurveInfo* pCurves, int nMax) {
    const std::vector<EccCurveInfo>& entries = List().entries;
    for (int i = 0; pCurves != nullptr && i < nMax && i < static_cast<int>(entries.size()); ++i)
        pCurves[i] = entries[static_cast<size_t>(i)];
    return static_cast<int>(entries.size());
}

const EccCurve* EccGetCurve(int nId) {
    static std::mutex s_Lock;
    // Curves live for the process: nothing frees them at exit, when the
    // library may already have cleaned up.
    static auto* s_pCurves = new std::map<int, EccCurve*>;
    // Held during the build as well, so two threads asking for the same new curve get one object.
    std::lock_guard<std::mutex> lock(s_Lock);
    auto it = s_pCurves->find(nId);
    if (it != s_pCurves->end()) return it->second;
    EccCurve* c = BuildCurve(nId);
    // Failures are not remembered: a later call for the same id tries again.
    if (c != nullptr) (*s_pCurves)[nId] = c;
    return c;
}

// Gives -1 for an index outside the table, so an index read from a blob can be passed in before it
// is checked.
int EccCurveIdOf(EccCurveTable table, int nSizeIndex) {
    if (nSizeIndex < 0 || nSizeIndex >= kEccCurveTableSize) return -1;
    return table == EccCurveTable::kEcc ? kEccTable[nSizeIndex] : kSm2Table[nSizeIndex];
}

namespace pki {

// The bounds differ by field. A prime-field value must be below p; a binary one is a polynomial of
// degree below nFieldBits, so for 193 bits its highest possible bit is 192.
bool IsFieldElement(const EccCurve& curve, const BIGNUM* v) {
    if (BN_is_negative(v)) return false;
    return curve.bBinary ? BN_num_bits(v) <= curve.nFieldBits : BN_cmp(v, curve.p) < 0;
}

bool EncodeCoords(const EccCurve& curve, const BIGNUM* x, const BIGNUM* y, BIGNUM* X, BIGNUM* Y,
                  BIGNUM* Z, BN_CTX* ctx) {
    // Z stands for 1 in both forms: the plain number 1, or R mod p, which is 1 in Montgomery form.
    // Points written this way decode without a division.
    if (!curve.bMontgomery) return BN_copy(X, x) && BN_copy(Y, y) && BN_one(Z);
    return BN_mod_mul(X, x, curve.r, curve.p, ctx) && BN_mod_mul(Y, y, curve.r, curve.p, ctx) &&
           BN_copy(Z, curve.r);
}

// Gives affine coordinates from the stored ones but does not check the curve equation;
// PointFromAffine does that. x and y may already be overwritten when the call fails.
bool DecodeCoords(const EccCurve& curve, const BIGNUM* X, const BIGNUM* Y, const BIGNUM* Z,
                  bool bZIsOne, BIGNUM* x, BIGNUM* y, BN_CTX* ctx) {
    if (!IsFieldElement(curve, X) || !IsFieldElement(curve, Y) || !IsFieldElement(curve, Z)) {
        return false;
    }
    CtxFrame frame(ctx);
    BIGNUM* z = frame.Get();
    BIGNUM* t = frame.Get();
    if (t == nullptr) return false;
    if (curve.bMontgomery) {
        if (!BN_mod_mul(x, X, curve.rInv, curve.p, ctx) ||
            !BN_mod_mul(y, Y, curve.rInv, curve.p, ctx) ||
            !BN_mod_mul(z, Z, curve.rInv, curve.p, ctx)) {
            return false;
        }
    } else if (!BN_copy(x, X) || !BN_copy(y, Y) || !BN_copy(z, Z)) {
        return false;
    }
    // Affine input leaves here: either the stored Z was literally 1, as the caller reports, or it
    // became 1 after the conversion.
    if (bZIsOne || BN_is_one(z)) return true;
    if (BN_is_zero(z)) return false;  // the point at infinity
    // For example, Z = 2 divides X by 4 and Y by 8. t holds Z^-2 until x is done and is then
    // multiplied once more to give Z^-3, so the order of the steps matters.
    Field f(curve, ctx);
    // x = X / Z^2, y = Y / Z^3.
    return f.Inv(z, z) && f.Sqr(t, z) && f.Mul(x, x, t) && f.Mul(t, t, z) && f.Mul(y, y, t);
}

bool AffineAdd(const EccCurve& curve, const BIGNUM* x1, const BIGNUM* y1, const BIGNUM* x2,
               const BIGNUM* y2, BIGNUM* x3, BIGNUM* y3, BN_CTX* ctx) {
    // Equal x means the same point or its negative. The slope's denominator would be zero, so
    // doubling and sums at infinity are refused and callers must handle them.
    if (BN_cmp(x1, x2) == 0) return false;
    CtxFrame frame(ctx);
    BIGNUM* lambda = frame.Get();
    BIGNUM* t = frame.Get();
    BIGNUM* xr = frame.Get();
    if (xr == nullptr) return false;
    // Worked example on y^2 = x^3 + 2x + 2 mod 17: for (5, 1) + (6, 3), l = 2 / 1 = 2, x3 = 4 - 5
    // - 6 = 10 and y3 = 2 * (5 - 10) - 1 = 6. The new x waits in xr because x1 is still needed for
    // y3, so the sum may overwrite either operand.
    Field f(curve, ctx);
    if (curve.bBinary) {
        // l = (y1 + y2) / (x1 + x2); x3 = l^2 + l + x1 + x2 + a; y3 = l (x1 + x3) + x3 + y1.
        return f.Add(t, x1, x2) && f.Inv(t, t) && f.Add(lambda, y1, y2) &&
               f.Mul(lambda, lambda, t) && f.Sqr(xr, lambda) && f.Add(xr, xr, lambda) &&
               f.Add(xr, xr, x1) && f.Add(xr, xr, x2) && f.Add(xr, xr, curve.a) &&
               f.Add(t, x1, xr) && f.Mul(t, t, lambda) && f.Add(t, t, xr) && f.Add(y3, t, y1) &&
               BN_copy(x3, xr);
    }
    // l = (y2 - y1) / (x2 - x1); x3 = l^2 - x1 - x2; y3 = l (x1 - x3) - y1.
    return f.Sub(t, x2, x1) && f.Inv(t, t) && f.Sub(lambda, y2, y1) && f.Mul(lambda, lambda, t) &&
           f.Sqr(xr, lambda) && f.Sub(xr, xr, x1) && f.Sub(xr, xr, x2) && f.Sub(t, x1, xr) &&
           f.Mul(t, t, lambda) && f.Sub(y3, t, y1) && BN_copy(x3, xr);
}

bool NegateY(const EccCurve& curve, const BIGNUM* x, const BIGNUM* y, BIGNUM* yNeg, BN_CTX* ctx) {
    if (curve.bBinary) return BN_GF2m_add(yNeg, x, y) == 1;  // -(x, y) = (x, x + y)
    // The reduction matters for y = 0, where p - y would be p itself; the result is then 0. Adding
    // the negated point with AffineAdd subtracts it.
    return BN_mod_sub(yNeg, curve.p, y, curve.p, ctx) == 1;
}

bool WritePointFields(const EccCurve& curve, const BIGNUM* x, const BIGNUM* y, BYTE* pBuffer,
                      int nCapacity, int* pnLength, BN_CTX* ctx) {
    CtxFrame frame(ctx);
    BIGNUM* apCoords[3] = {frame.Get(), frame.Get(), frame.Get()};
    if (apCoords[2] == nullptr ||
        !EncodeCoords(curve, x, y, apCoords[0], apCoords[1], apCoords[2], ctx)) {
        return false;
    }
    int nAt = 0;
    for (BIGNUM* pCoord : apCoords) {
        int nLen = 0;
        // Each field gets the capacity left by those before it. On failure the earlier fields may
        // already be in the buffer, but *pnLength is untouched.
        if (EccWriteNumberField(pBuffer + nAt, &nLen, nCapacity - nAt, pCoord) != 0) return false;
        nAt += nLen;
    }
    *pnLength = nAt;
    return true;
}

// Reads what WritePointFields produces. Bytes after the third field are ignored, and *pnLength
// tells the caller where the next item begins.
bool ReadPointFields(const EccCurve& curve, const BYTE* pBuffer, int nAvailable, BIGNUM* x,
                     BIGNUM* y, int* pnLength, BN_CTX* ctx) {
    CtxFrame frame(ctx);
    BIGNUM* apCoords[3] = {frame.Get(), frame.Get(), frame.Get()};
    if (apCoords[2] == nullptr) return false;
    int nAt = 0;
    for (BIGNUM* pCoord : apCoords) {
        int nLen = 0;
        if (EccReadNumberField(pCoord, &nLen, pBuffer + nAt, nAvailable - nAt) != 0) return false;
        nAt += nLen;
    }
    // Z of exactly one word holding 1 with sign 0 (a longer field has a
    // non-zero top word, so it cannot hold 1).
    bool bZIsOne = BN_is_one(apCoords[2]);
    // The test on Z uses the stored number before conversion. On a Montgomery curve a stored 1 is
    // thus taken as affine too, although the writer stores R there; X and Y are still converted.
    if (!DecodeCoords(curve, apCoords[0], apCoords[1], apCoords[2], bZIsOne, x, y, ctx)) {
        return false;
    }
    *pnLength = nAt;
    return true;
}

EcPointPtr PointFromAffine(const EccCurve& curve, const BIGNUM* x, const BIGNUM* y, BN_CTX* ctx) {
    EcPointPtr point = NewPoint(curve.pGroup);
    // The library rejects coordinates that do not satisfy the curve equation, so a non-null result
    // lies on the curve. Where the cofactor is above 1, that alone does not prove the point has
    // the group's order.
    if (!point || EC_POINT_set_affine_coordinates(curve.pGroup, point.get(), x, y, ctx) != 1) {
        return nullptr;
    }
    return point;
}

// With an order of 7 the range is 6, the draw gives 0 to 5 and the result is 1 to 6. Zero cannot
// occur, so the scalar meets the input rule of InvertModOrder.
bool RandomScalar(const EccCurve& curve, BIGNUM* k, BN_CTX* ctx) {
    CtxFrame frame(ctx);
    BIGNUM* range = frame.Get();
    // [0, order - 2] shifted up by one.
    return range != nullptr && BN_sub(range, curve.Order(), BN_value_one()) &&
           BN_priv_rand_range_ex(k, range, 0, ctx) == 1 && BN_add_word(k, 1);
}

bool InvertModOrder(const EccCurve& curve, BIGNUM* r, const BIGNUM* a) {
    const int n = curve.nOrderLimbs;
    uint64_t x[EccCurve::kMaxOrderLimbs] = {};
    // Zero has no inverse, and OrderMontMul needs its operands below the order, so other values
    // are refused rather than reduced.
    if (n == 0 || BN_is_negative(a) || BN_is_zero(a) || BN_cmp(a, curve.Order()) >= 0 ||
        BN_bn2lebinpad(a, reinterpret_cast<unsigned char*>(x), 8 * n) < 0) {
        return false;
    }
    uint64_t acc[EccCurve::kMaxOrderLimbs] = {};
    const uint64_t one[EccCurve::kMaxOrderLimbs] = {1};
    // Into Montgomery form (x R^2 R^-1), the power, and back (times 1).
    auto Run = [&](auto nLimbs) {
        constexpr int N = decltype(nLimbs)::value;
        OrderMontMul<N>(x, x, curve.aOrderR2, curve.aOrder, curve.nOrderFactor);
        OrderInversePow<N>(acc, x, curve);
        OrderMontMul<N>(acc, acc, one, curve.aOrder, curve.nOrderFactor);
    };
    switch (n) {
        case 1:
            Run(std::integral_constant<int, 1>());
            break;
        case 2:
            Run(std::integral_constant<int, 2>());
            break;
        case 3:
            Run(std::integral_constant<int, 3>());
            break;
        case 4:
            Run(std::integral_constant<int, 4>());
            break;
        case 5:
            Run(std::integral_constant<int, 5>());
            break;
        case 6:
            Run(std::integral_constant<int, 6>());
            break;
        case 7:
            Run(std::integral_constant<int, 7>());
            break;
        case 8:
            Run(std::integral_constant<int, 8>());
            break;
        case 9:
            Run(std::integral_constant<int, 9>());
            break;
        default:
            // A longer order would need a further case here as well as a larger kMaxOrderLimbs.
            return false;
    }
    bool bOk = BN_lebin2bn(reinterpret_cast<unsigned char*>(acc), 8 * n, r) != nullptr;
    // Both buffers are wiped whether or not the conversion worked, since a nonce or its inverse
    // would reveal a signing key.
    OPENSSL_cleanse(x, sizeof(x));
    OPENSSL_cleanse(acc, sizeof(acc));
    return bOk;
}

}  // namespace pki
