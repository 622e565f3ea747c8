/*
 * Converts stored codes into enumerators, texts and flags, without keeping any state. Unknown
 * input is treated in two ways: the messaging conversions raise EEnumeradorInvalido, while the
 * others return a fallback value. Texts are compared exactly, with no trimming or change of case.
 */
#include "foundation/ljuenumeradores.h"

#include <QString>
#include <QStringList>

namespace {

[[noreturn]] void invalidMessaging()
{
    throw EEnumeradorInvalido(QStringLiteral("Mensageria para Documento Fiscal Eletrônico inválida."));
}

} // namespace

QString TEnum::MensageriaParaTexto(int mensageria)
{
    switch (mensageria) {
    case int(TMensageriaDFe::LojaraMiddleware): return QStringLiteral("Lojara Middleware");
    case int(TMensageriaDFe::EmiteNFe): return QStringLiteral("Emite NF-e");
    // invalidMessaging is marked noreturn, so no value is needed after it.
    default: invalidMessaging();
    }
}

bool TEnum::MensageriaParaBoolean(int mensageria)
{
    switch (mensageria) {
    case int(TMensageriaDFe::LojaraMiddleware): return false;
    case int(TMensageriaDFe::EmiteNFe): return true;
    default: invalidMessaging();
    }
}

TOrigemProduto TEnum::OrigemProduto(int codigo)
{
    // The cast is limited to 1..8; 0, negative and larger codes become NaoInformada.
    if (codigo >= 1 && codigo <= 8)
        return TOrigemProduto(codigo);
    return TOrigemProduto::NaoInformada;
}

TTipoICMS TEnum::TipoICMS(const QString &codigo)
{
    static const QStringList codes = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                      QStringLiteral("3"), QStringLiteral("4")};
    const qsizetype at = codes.indexOf(codigo);
    // The position plus one is the enumerator's value: "0" gives 1 and "4" gives 5. The list must
    // therefore keep the order of the enum.
    return at < 0 ? TTipoICMS::NaoInformado : TTipoICMS(at + 1);
}

TModeloDocumento TEnum::ModeloDocumento(const QString &modelo)
{
    if (modelo.isEmpty() || modelo == QLatin1String("0") || modelo == QLatin1String("1"))
        return TModeloDocumento::Nenhum;
    if (modelo == QLatin1String("2D"))
        return TModeloDocumento::Modelo2D;
    if (modelo == QLatin1String("65"))
        return TModeloDocumento::NFCe;
    if (modelo == QLatin1String("55"))
        return TModeloDocumento::NFe;
    if (modelo == QLatin1String("59"))
        return TModeloDocumento::CFeSAT;
    if (modelo == QLatin1String("SE"))
        return TModeloDocumento::ModeloSE;
    // A model that is filled in but not listed, including a lower-case "2d", ends here, apart from
    // Nenhum for empty, "0" and "1".
    return TModeloDocumento::Outro;
}

TCodigoRetorno TEnum::CodigoRetorno(const QString &codigo)
{
    static const QStringList codes = {QStringLiteral("-2"), QStringLiteral("-1"), QStringLiteral("1"),
                                      QStringLiteral("2"),  QStringLiteral("3"),  QStringLiteral("4"),
                                      QStringLiteral("5"),  QStringLiteral("6"),  QStringLiteral("7")};
    const qsizetype at = codes.indexOf(codigo);
    // Same scheme by position: "-2" gives 1, "1" gives 3 and "7" gives 9. "0" is not in the list
    // and so becomes Desconhecido.
    return at < 0 ? TCodigoRetorno::Desconhecido : TCodigoRetorno(at + 1);
}

bool TEnum::FlagSubstituicao(const QString &flag) { return flag == QLatin1String("D"); }
