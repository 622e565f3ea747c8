/*
 * Turns a typed code into product rows, then loads the sizes and grade items of one product,
 * through three queries whose SQL is set once at construction. The caller runs AbreBusca, takes
 * FILMAT and CODMAT from a row found, and passes them to AbreProduto. Results stay in the open
 * queries, which the accessors expose, so each new call replaces what its earlier call left there.
 */
#include "purchasing/ljddigat.h"

#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"

#include <QObject>
#include <QString>

using namespace Qt::StringLiterals;

// Points to the first instance built while it is null, and returns to null when that instance is
// destroyed.
TdmDigitacaoAtacado *dmDigitacaoAtacado = nullptr;

namespace {

// Each search of the code is one branch of the union; a product of one grade item is taken
// as that item, one of several gives no reference, the colour -9 and no size.
const char *const kBusca = R"SQL(
SELECT B.FILMAT, B.CODMAT, PRO.DESMAT, PRO.ESPMAT, PRO.SIGNAT, PRO.CONTRA, PRO.REFBAS, B.CODCOR, B.CODTAM,
       COALESCE(B.REFPRO, '<...>') AS REFPRO, COALESCE(DIV.NOMITE, '<...>') AS DIVISAO,
       COALESCE(SUB.NOMITE, '<...>') AS SUBDIVISAO
  FROM (
        -- Localiza pela Referencia da Grade
        SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, GRA.REFPRO
          FROM TT_GRA GRA
         WHERE GRA.REFPRO = CAST(:CODIGO AS VARCHAR)
        UNION
        -- Localiza Pela Referencia Basica. Se houver somente 1 item de grade, assume este
        SELECT P.FILMAT, P.CODMAT,
               CASE WHEN COUNT(*) = 1 THEN MIN(G.CODCOR) ELSE -9 END,
               CASE WHEN COUNT(*) = 1 THEN MIN(G.CODTAM) END,
               CASE WHEN COUNT(*) = 1 THEN MIN(G.REFPRO) END
          FROM TT_PRO P INNER JOIN TT_GRA G ON G.FILMAT = P.FILMAT AND G.CODMAT = P.CODMAT
         WHERE P.REFBAS = CAST(:CODIGO AS VARCHAR)
         GROUP BY P.FILMAT, P.CODMAT
        UNION
        -- Localiza pela tabela de EAN extras (TT_EAN)
        SELECT E.FILMAT, E.CODMAT, E.CODCOR, E.CODTAM, G.REFPRO
          FROM TT_EAN E INNER JOIN TT_GRA G ON G.FILMAT = E.FILMAT AND G.CODMAT = E.CODMAT
                                         AND G.CODCOR = E.CODCOR AND G.CODTAM = E.CODTAM
         WHERE E.CODEAN = CAST(:CODIGO AS VARCHAR)
        UNION
        -- Localiza Pelo Codigo Material (comparado no tipo da coluna, pelo seu indice).
        -- Se houver somente 1 item de grade, assume este
        SELECT P.FILMAT, P.CODMAT,
               CASE WHEN COUNT(*) = 1 THEN MIN(G.CODCOR) ELSE -9 END,
               CASE WHEN COUNT(*) = 1 THEN MIN(G.CODTAM) END,
               CASE WHEN COUNT(*) = 1 THEN MIN(G.REFPRO) END
          FROM TT_PRO P INNER JOIN TT_GRA G ON G.FILMAT = P.FILMAT AND G.CODMAT = P.CODMAT
         WHERE LENGTH(CAST(:CODIGO AS VARCHAR)) <= 5
           AND P.CODMAT = CAST(LPAD(CAST(:CODIGO AS VARCHAR), 5, ' ') AS CHAR(5))
         GROUP BY P.FILMAT, P.CODMAT
       ) B
       INNER JOIN TT_PRO PRO ON PRO.FILMAT = B.FILMAT AND PRO.CODMAT = B.CODMAT
       LEFT JOIN TT_DIV DIV ON DIV.CODITE = B.CODCOR
       LEFT JOIN TT_SUB SUB ON SUB.CODITE = B.CODTAM
 WHERE NOT EXISTS (SELECT 1 FROM TT_CFG CFG
                    WHERE COALESCE(CFG.FILMAT_AUX, '000') = B.FILMAT AND CFG.CODMAT_AUX = B.CODMAT)
 ORDER BY B.FILMAT, B.CODMAT, B.CODCOR, B.CODTAM
)SQL";

} // namespace

TdmDigitacaoAtacado::TdmDigitacaoAtacado(QObject *parent) : TdmDigitacaoAtacado(SharedDatabase(), parent) {}

// The queries receive the address of the connection, so it must outlive this module. They are also
// handed this module as parent, and the destructor deletes none of them itself.
TdmDigitacaoAtacado::TdmDigitacaoAtacado(Connection &connection, QObject *parent) : QObject(parent)
{
    setObjectName(u"dmDigitacaoAtacado"_s);
    auto cria = [&](const QString &nome) {
        auto *q = new Query(&connection, this, AccessLayer::UniDAC);
        q->setObjectName(nome);
        return q;
    };
    busca_ = cria(u"qrDin_Busca"_s);
    busca_->SQL().SetText(QString::fromUtf8(kBusca));
    // The grouping gives one row per size instead of one per grade item: a product with 3 colours
    // in the same 2 sizes yields 2 rows, not 6, as long as ITESUB, FATCON and ORDSUB agree across
    // the colours.
    titulo_ = cria(u"qrTitulo"_s);
    titulo_->SQL().Assign({
        u"SELECT IPR.ITESUB, IPR.CODTAM, IPR.FATCON, IPR.ORDSUB FROM TV_IPR IPR "_s,
        u" WHERE IPR.FILMAT = :FILMAT AND IPR.CODMAT = :CODMAT "_s,
        u" GROUP BY IPR.ITESUB, IPR.CODTAM, IPR.FATCON, IPR.ORDSUB ORDER BY IPR.ORDSUB, IPR.CODTAM"_s,
    });
    // Within a colour the rows follow ORDSUB and then CODTAM, the same order as the sizes above,
    // so both lists can be walked side by side.
    consulta_ = cria(u"qrDin_Consulta"_s);
    consulta_->SQL().Assign({
        u"SELECT IPR.CODCOR, IPR.CODTAM, IPR.REFPRO, IPR.ITEDIV, IPR.ORDDIV, IPR.DESMAT, IPR.ESPMAT, "_s,
        u"       IPR.PRECOV FROM TV_IPR IPR "_s,
        u" WHERE IPR.FILMAT = :FILMAT AND IPR.CODMAT = :CODMAT "_s,
        u" ORDER BY IPR.ORDDIV, IPR.CODCOR, IPR.ORDSUB, IPR.CODTAM"_s,
    });
    // A later instance leaves the global on the earlier one.
    if (!dmDigitacaoAtacado)
        dmDigitacaoAtacado = this;
}

TdmDigitacaoAtacado::~TdmDigitacaoAtacado()
{
    if (dmDigitacaoAtacado == this)
        dmDigitacaoAtacado = nullptr;
}

// One code is tried in all four branches, so it may return no row or several; UNION merges
// identical ones. For the product code, "123" is padded to "  123" to match the CHAR(5) column.
// The length test keeps "123456" out, which LPAD would otherwise cut to "12345" and match to
// another product.
void TdmDigitacaoAtacado::AbreBusca(const QString &codigo)
{
    busca_->Close();
    busca_->ParamByName(u"CODIGO"_s).SetAsString(codigo);
    busca_->Open();
}

void TdmDigitacaoAtacado::AbreProduto(const QString &filmat, const QString &codmat)
{
    // Both queries get the same key, so sizes and grade items describe one product.
    for (Query *q : {titulo_, consulta_}) {
        q->Close();
        q->ParamByName(u"FILMAT"_s).SetAsString(filmat);
        q->ParamByName(u"CODMAT"_s).SetAsString(codmat);
        q->Open();
    }
}

void TdmDigitacaoAtacado::Fecha()
{
    for (Query *q : {busca_, titulo_, consulta_})
        q->Close();
}
