// The load distribution with the lock waits a station has (not switched off as in the other
// tests): a save that meets a row another station holds waits the screen's own bound, tells the
// user, writes nothing and leaves no transaction open; the same save works once the row is free.
#include "tela_logistica.h"

#include "platform/data/connection.h"

#include <QAbstractButton>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

class EsperaBloqueioLogistica : public logistica::TelaLogistica {};

} // namespace

TEST_F(EsperaBloqueioLogistica, ASaveMeetingAnotherStationsLockIsToldAfterTheWaitAndWritesNothing)
{
    // a screen opened on a session with the station's lock wait, its own save's bound untouched
    testdb::reopenWithStationLockWait(suite->Geral());
    tela = Abre();
    Separa(u"111"_s, 3, u"ABC1D23-001/1"_s);
    Connection outra(u"OutraEstacaoEspera"_s);
    outra.Open(testdb::params(suite->Name()));
    outra.StartTransaction();
    outra.ExecuteDirect(u"SELECT 1 FROM tt_ivo WHERE sequen = '       111' FOR UPDATE"_s);
    respostas.Clear();
    Clica("bt_OK");
    EXPECT_EQ(respostas.Texts(), QStringList{u"Outra estação está gravando os mesmos itens ou cargas. Nada foi gravado; "
                                             u"tente novamente em instantes."_s});
    EXPECT_FALSE(tela->Dados().db_LogEnt().InTransaction());
    EXPECT_EQ(Linhas(u"SELECT flgest FROM tt_ivo WHERE sequen = '       111'"_s), QStringList{u"A"_s});
    outra.Rollback();

    respostas.Clear();
    Clica("bt_OK");
    EXPECT_TRUE(respostas.Texts().isEmpty());
    EXPECT_EQ(Linhas(u"SELECT flgest FROM tt_ivo WHERE sequen = '       111'"_s), QStringList{u"P"_s});
}
