#include "Sha256.h"

#include "Fehler.h"

#include <openssl/evp.h>

namespace stammlader {

struct Sha256::Zustand {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~Zustand() { EVP_MD_CTX_free(ctx); }
};

namespace {

void beginnen(EVP_MD_CTX* ctx)
{
    if (!ctx || EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) != 1)
        throw Fehler::allgemein(QStringLiteral("SHA-256 ist nicht verfügbar"));
}

} // namespace

Sha256::Sha256() : m_zustand(std::make_unique<Zustand>()) { beginnen(m_zustand->ctx); }

Sha256::~Sha256() = default;

void Sha256::hinzufügen(QByteArrayView daten)
{
    if (!daten.isEmpty())
        EVP_DigestUpdate(m_zustand->ctx, daten.data(), size_t(daten.size()));
}

QByteArray Sha256::ergebnis()
{
    QByteArray summe(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int länge = 0;
    EVP_DigestFinal_ex(m_zustand->ctx, reinterpret_cast<unsigned char*>(summe.data()), &länge);
    summe.resize(qsizetype(länge));
    beginnen(m_zustand->ctx);
    return summe;
}

} // namespace stammlader
