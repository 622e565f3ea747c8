// Conversions of the stored fiscal codes into the enumerations the tax model, the NF-e
// correction letters and the middleware client compare against. Text comparisons are exact.
#pragma once
#include "foundation/ljulojaraexception.h"

#include <QString>
#include <QtGlobal>

// A stored code with no meaning in its enumeration.
class EEnumeradorInvalido : public TLojaraException {
public:
    using TLojaraException::TLojaraException;
    QString ClassName() const override { return QStringLiteral("EEnumeradorInvalido"); }
};

// Messaging of electronic fiscal documents (TT_CFG.SISDFE).
enum class TMensageriaDFe : quint8 { LojaraMiddleware = 0, EmiteNFe = 1 };

// Product origin (ORIPRO): codes 1 to 8; 0 for every other code.
enum class TOrigemProduto : quint8 {
    NaoInformada = 0, Origem1, Origem2, Origem3, Origem4, Origem5, Origem6, Origem7, Origem8
};

// ICMS type (ICMTIP "0" to "4").
enum class TTipoICMS : quint8 {
    NaoInformado = 0, Tributado = 1, Isento = 2, NaoTributado = 3, Substituicao = 4,
    IsentoOperacaoInterna = 5
};

// Fiscal document model of a note.
enum class TModeloDocumento : quint8 {
    Modelo2D = 0,   // "2D"
    NFCe = 1,       // "65"
    NFe = 2,        // "55"
    CFeSAT = 3,     // "59"
    ModeloSE = 4,   // "SE"
    Outro = 5,      // any other non-empty text
    Nenhum = 6      // empty, "0" or "1"
};

// Answer code of the branch middleware ("cod").
enum class TCodigoRetorno : quint8 {
    Desconhecido = 0,   // anything else, "0" and empty included
    CodigoMenos2 = 1, CodigoMenos1 = 2, Codigo1 = 3, Codigo2 = 4, Codigo3 = 5, Codigo4 = 6,
    Codigo5 = 7, Codigo6 = 8, Codigo7 = 9
};

class TEnum {
public:
    TEnum() = delete;

    // "Lojara Middleware" for 0, "Emite NF-e" for 1; EEnumeradorInvalido otherwise.
    static QString MensageriaParaTexto(int mensageria);
    // False for 0, True for 1; EEnumeradorInvalido otherwise.
    static bool MensageriaParaBoolean(int mensageria);
    static TOrigemProduto OrigemProduto(int codigo);
    static TTipoICMS TipoICMS(const QString &codigo);
    static TModeloDocumento ModeloDocumento(const QString &modelo);
    static TCodigoRetorno CodigoRetorno(const QString &codigo);
    // True exactly for "D".
    static bool FlagSubstituicao(const QString &flag);
};
