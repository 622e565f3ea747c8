/*
 * Creates the queries of the manifest search and publishes the object through a global pointer.
 * The partner and grade queries get fixed statements that await their parameters, while
 * qu_DinAchaRom and qu_Rascunho start without text, so their user must assign one before opening
 * them.
 */
#include "shipping/ljdlcrom.h"

#include "platform/data/connection.h"
#include "platform/data/query.h"
#include <QObject>
#include <QString>

using namespace Qt::StringLiterals;

TdmAchaRomaneio *dmAchaRomaneio = nullptr;

TdmAchaRomaneio::TdmAchaRomaneio(QObject *parent) : TdmAchaRomaneio(SharedDatabase(), parent) {}

TdmAchaRomaneio::TdmAchaRomaneio(Connection &connection, QObject *parent) : QObject(parent)
{
    setObjectName(u"dmAchaRomaneio"_s);
    auto cria = [&](const QString &nome) {
        auto *q = new Query(&connection, this);
        q->setObjectName(nome);
        return q;
    };
    qu_DinAchaRom = cria(u"qu_DinAchaRom"_s);
    // One statement serves three separate queries, so driver, carrier and customer can be open at
    // once with different keys.
    const QString parceiro =
        u"SELECT FILCLI, CODCLI, NOMCLI, ULTNOM FROM TT_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI"_s;
    qu_Motorista = cria(u"qu_Motorista"_s);
    qu_Motorista->SQL().Add(parceiro);
    qu_Transport = cria(u"qu_Transport"_s);
    qu_Transport->SQL().Add(parceiro);
    qu_Parceiro = cria(u"qu_Parceiro"_s);
    qu_Parceiro->SQL().Add(parceiro);
    qu_Grade = cria(u"qu_Grade"_s);
    qu_Grade->SQL().Add(u"SELECT * FROM TT_GRA WHERE REFPRO = :REFPRO"_s);
    qu_Rascunho = cria(u"qu_Rascunho"_s);
    dmAchaRomaneio = this;
}

TdmAchaRomaneio::~TdmAchaRomaneio()
{
    // A newer instance may have taken the pointer, and it is then left alone.
    if (dmAchaRomaneio == this)
        dmAchaRomaneio = nullptr;
}
