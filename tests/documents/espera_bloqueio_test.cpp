// The sale-document maintenance with the lock wait a station has (not switched off as in the
// other tests): a save that meets the document another station holds waits that long, tells
// the user, writes nothing and keeps the edits; the same save works once the row is free.
#include "tela_nota.h"

#include "foundation/ljufnger_texto.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

class EsperaBloqueioNota : public TelaNota {
protected:
    static void SetUpTestSuite() { AbreSuite(u"espera_nota"_s); }
    static void TearDownTestSuite() { FechaSuite(); }
    void SetUp() override
    {
        testdb::reopenWithStationLockWait(suite->Geral());
        TelaNota::SetUp();
    }
    static QString Observacao()
    {
        Query q(&suite->Db());
        q.SQL().SetText(u"SELECT observ FROM tt_ven WHERE codfil = '001' AND sequen = '      3001'"_s);
        q.Open();
        return ConverteRTFTexto(q.Fields(0).AsString());
    }
    QStringList Salva()
    {
        respostas.Clear();
        W<QPushButton>("btOk")->click();
        return respostas.Texts();
    }
};

} // namespace

TEST_F(EsperaBloqueioNota, ASaveOfADocumentAnotherStationHoldsIsToldAfterTheLockWaitAndKeepsTheEdits)
{
    const QString antes = Observacao();
    Abre();
    Carrega(u"001"_s, u"1 "_s, u"3001"_s);
    ASSERT_EQ(Documento(), u"3001"_s);
    W<QPlainTextEdit>("rtObs")->setPlainText(u"Conferir na entrega"_s);

    // the other station holds the document until this save has given up
    Connection outra(u"OutraEstacaoNota"_s);
    outra.Open(testdb::params(suite->Name()));
    outra.StartTransaction();
    outra.ExecuteDirect(u"SELECT 1 FROM tt_ven WHERE codfil = '001' AND sequen = '      3001' FOR UPDATE"_s);
    EXPECT_EQ(Salva(), QStringList{u"Erro na gravação dos dados. Erro: Tempo de espera esgotado: o registro está "
                                   "bloqueado por outra estação (tabela TT_VEN). Tente a operação novamente em alguns "
                                   "instantes."_s});
    EXPECT_FALSE(suite->Geral().InTransaction());
    EXPECT_EQ(Observacao(), antes);
    EXPECT_EQ(Documento(), u"3001"_s);
    EXPECT_EQ(W<QPlainTextEdit>("rtObs")->toPlainText(), u"Conferir na entrega"_s);
    outra.Rollback();

    EXPECT_EQ(Salva(), QStringList());
    EXPECT_EQ(Observacao(), u"Conferir na entrega\r\n"_s);
}
