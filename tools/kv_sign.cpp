// Signs a release file: writes <file>.sig, the detached Ed25519 signature of its bytes.
//
//   kv_sign <secret key in hex> <file>          the secret key: 64 bytes, or its 32-byte seed
//   kv_sign --keygen <secret key file> <public key file>
//                                               makes a key pair, both written in hex
#include <sodium.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Decodes hex into out, which is sized to half the characters. It is true only when every slot was
// filled and the count was even, so an odd string such as "abc" fails.
bool fromHex(const std::string& hex, std::vector<unsigned char>& out)
{
    out.assign(hex.size() / 2, 0);
    size_t len = 0;
    return sodium_hex2bin(out.data(), out.size(), hex.c_str(), hex.size(), nullptr, &len, nullptr) == 0
        && len == out.size() && hex.size() % 2 == 0;
}

std::string toHex(const unsigned char* data, size_t size)
{
    // One extra character is reserved because sodium_bin2hex writes a terminating NUL, which
    // pop_back then removes from the returned string.
    std::string hex(size * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), data, size);
    hex.pop_back();
    return hex;
}

bool writeFile(const char* path, const std::string& text)
{
    // A failed open leaves the stream failed, so the flush result below also reports it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out.flush());
}

int usage()
{
    std::fprintf(stderr, "usage: kv_sign <secret-key-hex> <file>\n"
                         "       kv_sign --keygen <secret-key-file> <public-key-file>\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // libsodium must be initialised before any of its other calls.
    if (sodium_init() < 0) {
        std::fprintf(stderr, "kv_sign: libsodium cannot start\n");
        return 1;
    }
    if (argc != 3 && argc != 4)
        return usage();
    if (std::strcmp(argv[1], "--keygen") == 0) {
        if (argc != 4)
            return usage();
        unsigned char pk[crypto_sign_PUBLICKEYBYTES];
        unsigned char sk[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(pk, sk);
        // The secret key file is written first, and the public one only if that succeeds. The
        // secret buffer is zeroed afterwards either way.
        const bool ok = writeFile(argv[2], toHex(sk, sizeof sk) + "\n")
            && writeFile(argv[3], toHex(pk, sizeof pk) + "\n");
        sodium_memzero(sk, sizeof sk);
        if (!ok) {
            std::fprintf(stderr, "kv_sign: cannot write the key files\n");
            return 1;
        }
        return 0;
    }
    if (argc != 3)
        return usage();

    std::vector<unsigned char> key;
    // Takes the full secret key or just its seed. Any other length, or bad hex, exits with 2, like
    // a usage error.
    if (!fromHex(argv[1], key)
        || (key.size() != crypto_sign_SECRETKEYBYTES && key.size() != crypto_sign_SEEDBYTES)) {
        std::fprintf(stderr, "kv_sign: the secret key must be 64 or 32 bytes in hex\n");
        return 2;
    }
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    std::vector<unsigned char> sk(crypto_sign_SECRETKEYBYTES);
    // A seed is expanded into the full secret key. pk is only a by-product here and is not used
    // later.
    if (key.size() == crypto_sign_SEEDBYTES)
        crypto_sign_seed_keypair(pk, sk.data(), key.data());
    else
        sk = key;

    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "kv_sign: cannot read %s\n", argv[2]);
        return 1;
    }
    // Reads the whole file into memory, so an empty file signs zero bytes.
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unsigned char sig[crypto_sign_BYTES];
    // The signature is detached: sig holds only the signature, and the signed file itself is left
    // unchanged.
    crypto_sign_detached(sig, nullptr, bytes.data(), bytes.size(), sk.data());
    sodium_memzero(sk.data(), sk.size());
    sodium_memzero(key.data(), key.size());

    // The .sig file holds the raw signature bytes, not hex.
    const std::string sigPath = std::string(argv[2]) + ".sig";
    std::ofstream out(sigPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(sig), sizeof sig);
    if (!out.flush()) {
        std::fprintf(stderr, "kv_sign: cannot write %s\n", sigPath.c_str());
        return 1;
    }
    return 0;
}
