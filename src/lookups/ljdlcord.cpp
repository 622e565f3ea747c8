/*
 * Sets up the order lookup's five queries on the connection passed in, the shared database by
 * default. The search query starts without SQL; the item, grade, approval and configuration
 * queries have theirs from construction. The queries are children of the module and go with it,
 * and the global pointer names the module built last.
 */
#include "lookups/ljdlcord.h"

#include "platform/data/connection.h"
#include "platform/data/query.h"
#include <QObject>
#include <QString>

using namespace Qt::StringLiterals;

TdmAchaOrd *dmAchaOrd = nullptr;

TdmAchaOrd::TdmAchaOrd(QObject *parent) : TdmAchaOrd(SharedDatabase(), parent) {}

TdmAchaOrd::TdmAchaOrd(Connection &connection, QObject *parent) : QObject(parent)
{
    setObjectName(u"dmAchaOrd"_s);
    auto cria = [&](const QString &nome) {
        auto *q = new Query(&connection, this);
        q->setObjectName(nome);
        return q;
    };
    qrDin_Pes_ = cria(u"qrDin_Pes"_s);
    qr_Item_ = cria(u"qr_Item"_s);
    // The name comes from TT_TIN when the linked TT_BSC row has FILTIN and a FLGEST other than
    // 'C'; a null FLGEST fails that test and leaves NOMPRO. COALESCE keeps a null ESPMAT from
    // making the whole name null. The left joins keep items without a link, but several TT_BSC
    // rows for one item would repeat it.
    qr_Item_->SQL().Assign({
        u"SELECT IPR.REFPRO, "_s,
        u"       CASE WHEN BSC.FILTIN IS NOT NULL AND BSC.FLGEST <> 'C' "_s,
        u"            THEN TIN.DESMAT || ' ' || COALESCE(TIN.ESPMAT, '') "_s,
        u"            ELSE IPR.NOMPRO END AS NOMPRO, "_s,
        u"       IOR.NUMITE, IOR.QTDITE, IOR.VLRITE, IOR.FLGEST "_s,
        u"  FROM TT_IOR IOR INNER JOIN TV_IPR IPR ON IPR.FILMAT = IOR.FILMAT "_s,
        u"                                       AND IPR.CODMAT = IOR.CODMAT "_s,
        u"                                       AND IPR.CODCOR = IOR.CODCOR "_s,
        u"                                       AND IPR.CODTAM = IOR.CODTAM "_s,
        u"  LEFT JOIN TT_BSC BSC ON BSC.FILPED = IOR.CODFIL AND BSC.TIPPED = IOR.TIPPED "_s,
        u"                      AND BSC.NUMPED = IOR.NUMPED AND BSC.ITEPED = IOR.NUMITE "_s,
        u"  LEFT JOIN TT_TIN TIN ON TIN.CODFIL = BSC.FILTIN AND TIN.SEQUEN = BSC.SEQTIN "_s,
        u" WHERE IOR.CODFIL = :CODFIL"_s,
        u"   AND IOR.NUMPED = :NUMPED"_s,
        u"   AND IOR.TIPPED = :TIPPED"_s,
        u"ORDER BY NUMITE"_s,
    });
    qrBusGrade_ = cria(u"qrBusGrade"_s);
    // The left joins keep the item when its producer or mark is not found, with those columns
    // null. NOMCLI is reached through TT_REL, so it also needs a relation that matches TIPMAR.
    qrBusGrade_->SQL().Assign({
        u"SELECT IPR.REFPRO, IPR.DESMAT, IPR.ESPMAT, IPR.ITEDIV AS DIVISAO, IPR.ITESUB AS SUBDIVISAO, "_s,
        u"       MAR.DESMAR AS MARCA, CLI.NOMCLI, CLI.ULTNOM, "_s,
        u"       IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM "_s,
        u"  FROM TV_IPR IPR "_s,
        u"  LEFT JOIN TT_REL REL ON REL.FILPAR = IPR.FILMAR AND REL.CODPAR = IPR.CODMAR "_s,
        u"                      AND REL.TIPPAR = IPR.TIPMAR "_s,
        u"  LEFT JOIN TT_CLI CLI ON CLI.FILCLI = REL.FILPAR AND CLI.CODCLI = REL.CODPAR "_s,
        u"  LEFT JOIN TT_MAR MAR ON MAR.FILMAR = IPR.FILMAR AND MAR.CODMAR = IPR.CODMAR "_s,
        u"                      AND MAR.ITEMAR = IPR.ITEMAR "_s,
        u"  WHERE 1 = 1 AND IPR.REFPRO = :REFPRO"_s,
    });
    qr_Aprovacao_ = cria(u"qr_Aprovacao"_s);
    qr_Aprovacao_->SQL().Assign({
        u"select codtab, desapr, aprova"_s,
        u"  from td_apr"_s,
        u" where aprova = :aprova"_s,
        u" order by desapr"_s,
    });
    qr_Cfg_ = cria(u"qr_Cfg"_s);
    qr_Cfg_->SQL().Assign({u"SELECT USA_PLACA_ORCAMENTO "_s, u"  FROM TT_CFG"_s});
    dmAchaOrd = this;
}

TdmAchaOrd::~TdmAchaOrd()
{
    if (dmAchaOrd == this)
        dmAchaOrd = nullptr;
}
