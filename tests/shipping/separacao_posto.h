// A picking station for the tests of scanning and closing: the demo store, the picking screen
// offscreen on the shared database (no transaction around a test: each scan and each save
// commits, as at a store), a second connection standing for another station, and documents made
// by each test for itself (DAVs and restock orders of the demo's products, numbered by the test).
#pragma once
#include "separacao_fixture.h"
#include "shell/ambiente_shell.h"

#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/maskedit.h"
#include "shell/ljfprinc_sessao.h"
#include "shipping/ljdsepme.h"
#include "shipping/ljfsepme.h"
#include "support/answerer_script.h"

#include <QBitArray>
#include <QGroupBox>
#include <QLabel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace separacao {

// An item of a document made by a test: the grade reference, its quantity and unit value.
struct ItemTeste {
    QString refpro;
    double quantidade;
    double valor;
};

// The picker of the demo (83, 176) and the others the scanner meets.
inline const QString kSeparador = QStringLiteral("0000001001");
inline const QString kSenhaSeparador = QStringLiteral("418263");
inline const QString kConferente = QStringLiteral("0000001002");
inline const QString kSenhaConferente = QStringLiteral("529374");
inline const QString kEmbalador = QStringLiteral("0000001003");
inline const QString kSenhaEmbalador = QStringLiteral("630485");

class PostoSeparacao : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(QStringLiteral("separacao_posto"));
        CarregaDemo(*suite);
        suite->Exec(LeArquivoProjeto(QStringLiteral("db/demo/150_entregas_cadastros.sql")));
        suite->Exec(LeArquivoProjeto(QStringLiteral("db/demo/151_entregas_usuarios.sql")));
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        InicializaSessao();
        FilialTrabalho = QStringLiteral("001");
        UsuarioFilial = QStringLiteral("001");
        UsuarioCodigo = QStringLiteral("     8");
        UsuarioApelido = QStringLiteral("SEPARADOR");
        SeparacaoParcial = false;
        ConferenciaRevelada = false;
        UltimaSolicitacao = {};
        ImprimeEtiquetasProduto = nullptr;
        Permissoes(true);
        dmSeparacaoMer = new TdmSeparacaoMer(suite->Geral());
        outra.Open(testdb::params(suite->Name()));
    }
    void TearDown() override
    {
        delete tela;
        tela = nullptr;
        delete dmSeparacaoMer;
        ImprimeEtiquetasProduto = nullptr;
        SetModalRunner(nullptr);
        outra.Close();
    }

    // The logged user's permissions: picking, and partial picking when asked.
    static void Permissoes(bool parcial)
    {
        PermissoesSessao = QBitArray(1000, false);
        PermissoesSessao.setBit(83 - 1);
        PermissoesSessao.setBit(176 - 1, parcial);
    }

    // A DAV of branch 001 in state "A" for the demo's customer 201 and price table 1, its items
    // numbered from 1 with the order of the list.
    void Pedido(const QString &numero, const QList<ItemTeste> &itens)
    {
        QString sql = QStringLiteral("INSERT INTO tt_orc (codfil, tipped, numped, flgest, filcli, codcli, ped_em, filpre, codpre)"
                                     " VALUES ('001', 'O', '%1', 'A', '001', '   201', localtimestamp(0), '001', 1);")
                          .arg(numero);
        int n = 0;
        for (const ItemTeste &i : itens)
            sql += QStringLiteral("INSERT INTO tt_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam,"
                                  " qtdite, vlrite, vlrcus, vlrpgt, flgest)"
                                  " SELECT '001', 'O', '%1', %2, %2, filmat, codmat, codcor, codtam, %3, %4, %3 * 20, %3 * %4, 'A'"
                                  " FROM tt_gra WHERE refpro = '%5';")
                       .arg(numero)
                       .arg(++n)
                       .arg(i.quantidade)
                       .arg(i.valor)
                       .arg(i.refpro);
        suite->Exec(sql);
    }

    // The screen in a mode (0 picking, 1 checking), shown.
    void Abre(int modo = 0)
    {
        AbreTelaSeparacao(tela, modo);
        respostas.Clear();
    }
    template <typename T = QWidget>
    T *W(const char *nome) const
    {
        return WidgetSeparacao<T>(tela, nome);
    }
    MaskEdit *Entrada() const { return W<MaskEdit>("edEntrada"); }
    // Typed at the scanner and confirmed with Enter.
    void Le(const QString &texto)
    {
        Entrada()->setFocus();
        QTest::keyClicks(Entrada(), texto);
        QTest::keyClick(Entrada(), Qt::Key_Return);
    }
    // The password after F11.
    void Senha(const QString &senha)
    {
        QTest::keyClick(Entrada(), Qt::Key_F11);
        Le(senha);
    }
    // A DAV asked for at the scanner and the picker identified: key, "U" and code, password.
    void AbrePedido(const QString &numero, const QString &codigo = kSeparador, const QString &senha = kSenhaSeparador)
    {
        QTest::keyClick(Entrada(), Qt::Key_F8);
        Le(QStringLiteral("001O") + numero);
        Le(QStringLiteral("U") + codigo);
        Senha(senha);
    }
    void AbreReposicao(const QString &numero)
    {
        QTest::keyClick(Entrada(), Qt::Key_F9);
        Le(QStringLiteral("001") + numero);
        Le(QStringLiteral("U") + kSeparador);
        Senha(kSenhaSeparador);
    }
    QString Titulo() const { return W<QGroupBox>("gbProduto")->title(); }
    QString Mensagem() const { return W<QLabel>("lbDESMAT")->text(); }
    QString Detalhe() const { return W<QLabel>("lbESPMAT")->text(); }

    // The delivery items of a DAV as the other station reads them: "item:flgest:contem:qtdfal"
    // (empty counts empty), by item and number.
    QStringList Entregas(const QString &numped)
    {
        return TextosDoPedido(
            outra,
            QStringLiteral("SELECT numite || ':' || flgest || ':' || COALESCE(rtrim(rtrim(contem::text, '0'), '.'), '')"
                           " || ':' || COALESCE(rtrim(rtrim(qtdfal::text, '0'), '.'), '') AS linha"
                           " FROM tt_ivo WHERE filped = '001' AND tipped = 'O' AND numped = :n ORDER BY numite, sequen"),
            numped);
    }
    // A barcode of a grade item.
    QString Barras(const QString &refpro)
    {
        return Valor(outra, QStringLiteral("SELECT min(ean.codean) FROM tt_ean ean JOIN tt_gra gra ON gra.filmat = ean.filmat"
                                           " AND gra.codmat = ean.codmat AND gra.codcor = ean.codcor"
                                           " AND gra.codtam = ean.codtam WHERE gra.refpro = '%1'")
                                .arg(refpro))
            .toString();
    }

    static DatabaseSuite *suite;
    AmbienteShell ambiente;
    ScriptedAnswerer respostas;
    Connection outra{QStringLiteral("OutraEstacao")};   // another station reading what is stored
    TfrmSeparacaoMer *tela = nullptr;
};
inline DatabaseSuite *PostoSeparacao::suite = nullptr;

} // namespace separacao
