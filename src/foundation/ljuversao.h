// Who the program is and which version it is: product names, module code, version texts,
// the database version the program expects, release number and build tag.
#pragma once
#include <QString>

extern const QString TituloModulo;      // "Delivery"
extern const QString TituloSistema;     // "Lojara Delivery"
extern const QString NomeSistema;       // "LojaraDelivery"
extern const QString LetraVersao;       // appended to the version digits
extern const QString SiglaModulo;       // "SD"
constexpr double VersaoNumero = 5.6;
extern const QString VersaoSistema;     // "56"
extern const QString VersaoBaseSistema; // "210"
extern const QString PrefixoVersao;
constexpr int ReleaseSistema = 3;
extern const QString SufixoVersao;
extern const QString TagVersao;         // "5.6r03-4-g82c276f"

// The version sent in access rows and connection checks: "5.6-R3".
QString ObtemVersaoSistema();
// Opens the release document of the running version in the browser.
void AbreDocumentoLiberacaoVersao();

// How the constants are formed, for other values than this build's.
// The version number with one decimal in the regional format, every "." and "," removed,
// then the letter.
QString VersionDigits(double number, const QString &letter);
// The first digit, ".", the next up to three digits (or "0"), "-R" and the release.
QString VersionText(const QString &digits, int release);
// The address of the release document of a version.
QString ReleaseDocumentUrl(const QString &digits);
