// The picking scanner with the lock wait a station has (not switched off as in the other
// tests): a scan that meets lines another station holds waits that long, tells the picker and
// counts nothing; the same scan counts once the lines are free.
#include "separacao_posto.h"
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

class EsperaBloqueioSeparacao : public separacao::PostoSeparacao {
protected:
    void SetUp() override
    {
        testdb::reopenWithStationLockWait(suite->Geral());
        PostoSeparacao::SetUp();
    }
};

} // namespace

TEST_F(EsperaBloqueioSeparacao, AScanOnLinesAnotherStationHoldsIsToldAfterTheLockWaitAndCountsNothing)
{
    Pedido(u"91000201"_s, {{u"CAM100-PT-P"_s, 2, 39.90}});
    Abre();
    AbrePedido(u"91000201"_s);
    ASSERT_TRUE(tela->TemDocumento());

    // the other station holds the lines until this scan has given up
    outra.StartTransaction();
    outra.ExecuteDirect(u"SELECT 1 FROM tt_ivo WHERE numped = '91000201' FOR UPDATE"_s);
    Le(u"1XCAM100-PT-P"_s);
    EXPECT_EQ(Mensagem(), u"A contagem não foi gravada!"_s);
    EXPECT_EQ(Detalhe(), u"Tempo de espera esgotado: o registro está bloqueado por outra estação (tabela TT_IVO). "
                         "Tente a operação novamente em alguns instantes."_s);
    EXPECT_EQ(Entregas(u"91000201"_s), QStringList{u"1:A::"_s});
    EXPECT_FALSE(suite->Geral().InTransaction());
    outra.Rollback();

    Le(u"1XCAM100-PT-P"_s);
    EXPECT_EQ(Titulo(), u"Produto"_s);
    EXPECT_EQ(Entregas(u"91000201"_s), QStringList{u"1:A:1:"_s});
}
