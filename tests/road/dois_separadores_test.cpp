// Two pickers on DAV 001-O/123 at once, each at a station of its own: Rafael at the store's
// picking station (the screen from the menu, on the program's database session) and Beatriz,
// helping, at a second one (its own screen on a connection of its own). Each station is a program
// of its own: its logged user, its picking unit's state and its data. Both open the DAV and scan
// its goods; another station reads what is stored after each scan: the delivery items made once,
// every count kept, none doubled, and each screen showing what its station knows.
#include "dia_de_entrega.h"

#include "shell/ljfabricaformularios.h"
#include "shipping/ljdsepme.h"
#include "shipping/ljfsepme.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QBitArray>
#include <QLabel>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariant>
#include <QWidget>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kDav = u"00000123"_s;

// The DAV's delivery items as "item:flgest:contem:picker" (an empty count empty), by item.
const QString kSqlEntregas =
    u"SELECT numite || ':' || flgest || ':' || COALESCE(to_char(contem, 'FM9990.####'), '') || ':' || trim(codusu)"
    " FROM tt_ivo WHERE filped = '001' AND tipped = 'O' AND numped = '00000123' ORDER BY numite, sequen"_s;

} // namespace

class DoisSeparadores : public road::DiaDeEntrega {
protected:
    // What a station holds of its own: its logged user, the picking unit's state, its data and
    // its screen.
    struct Estacao {
        TfrmSeparacaoMer *tela = nullptr;
        TdmSeparacaoMer *dados = nullptr;
        QString filial, codigo, apelido, senha;
        QBitArray permissoes;
        bool parcial = false, aguardaNota = false, aguardaPedido = false, aguardaReposicao = false;
        bool modoSenha = false, revelada = false, criados = false;
        Solicitacao solicitacao;
    };
    Estacao loja, ajuda;
    Estacao *atual = &loja;

    void Guarda(Estacao &e)
    {
        e.dados = dmSeparacaoMer;
        e.filial = UsuarioFilial;
        e.codigo = UsuarioCodigo;
        e.apelido = UsuarioApelido;
        e.senha = UsuarioSenha;
        e.permissoes = PermissoesSessao;
        e.parcial = SeparacaoParcial;
        e.aguardaNota = AguardaNota;
        e.aguardaPedido = AguardaPedido;
        e.aguardaReposicao = AguardaReposicao;
        e.modoSenha = ModoSenha;
        e.revelada = ConferenciaRevelada;
        e.criados = ItensCriados;
        e.solicitacao = UltimaSolicitacao;
    }
    // The test moves to the other station: this one's state is kept, that one's comes back.
    void VaiPara(Estacao &e)
    {
        if (atual == &e)
            return;
        Guarda(*atual);
        dmSeparacaoMer = e.dados;
        UsuarioFilial = e.filial;
        UsuarioCodigo = e.codigo;
        UsuarioApelido = e.apelido;
        UsuarioSenha = e.senha;
        PermissoesSessao = e.permissoes;
        SeparacaoParcial = e.parcial;
        AguardaNota = e.aguardaNota;
        AguardaPedido = e.aguardaPedido;
        AguardaReposicao = e.aguardaReposicao;
        ModoSenha = e.modoSenha;
        ConferenciaRevelada = e.revelada;
        ItensCriados = e.criados;
        UltimaSolicitacao = e.solicitacao;
        atual = &e;
    }

    MaskEdit *Entrada(const Estacao &e) const { return e.tela->findChild<MaskEdit *>(u"edEntrada"_s); }
    QString Mensagem(const Estacao &e) const { return e.tela->findChild<QLabel *>(u"lbDESMAT"_s)->text(); }
    // Typed at the station's scanner, Enter.
    void LeNa(Estacao &e, const QString &texto)
    {
        VaiPara(e);
        Le(Entrada(e), texto);
    }
    // F8, the DAV's key, "U" and the person's code, F11 and the password.
    void AbreDavNa(Estacao &e, const road::Pessoa &pessoa)
    {
        VaiPara(e);
        QTest::keyClick(Entrada(e), Qt::Key_F8);
        LeNa(e, u"001O"_s + kDav);
        LeNa(e, u"U"_s + pessoa.codigo);
        QTest::keyClick(Entrada(e), Qt::Key_F11);
        LeNa(e, pessoa.senha);
    }
    // The counts the station's lines show, "item:contem" in the lines' order.
    QStringList ContagensNaTela(Estacao &e)
    {
        VaiPara(e);
        QStringList s;
        Query *q = e.tela->LinhasAtuais();
        if (!q->Active())
            return s;
        const Field &item = q->FieldByName(u"NUMITE"_s), &contem = q->FieldByName(u"CONTEM"_s);
        for (int linha = 0; linha < q->RecordCount(); ++linha) {
            const QVariant c = q->ValueAt(linha, contem.Index());
            s << q->ValueAt(linha, item.Index()).toString().trimmed() + u':'
                     + (c.isNull() ? QString() : QString::number(c.toDouble()));
        }
        return s;
    }

    std::unique_ptr<Connection> conexaoAjuda;
    std::unique_ptr<TdmSeparacaoMer> dadosAjuda;
    std::unique_ptr<QWidget> janelaAjuda;

    void TearDown() override
    {
        // the helping station closes its screen, then the store's station is the program again
        if (janelaAjuda) {
            VaiPara(ajuda);
            janelaAjuda.reset();
            QApplication::processEvents();
        }
        VaiPara(loja);
        dadosAjuda.reset();
        if (conexaoAjuda)
            conexaoAjuda->Close();
        DiaDeEntrega::TearDown();
    }
};

TEST_F(DoisSeparadores, TwoPickersOnOneDavNeitherLoseNorDoubleACountAndItsItemsAreMadeOnce)
{
    const QString camiseta = Barras(u"CAM100-PT-M"_s), calca = Barras(u"CAL200-AZ-G"_s);

    // Rafael opens the DAV at the store's station: its delivery items are made
    Entra(road::kSeparador);
    loja.tela = AbrePeloMenu<TfrmSeparacaoMer>(u"ProdutosSeparacao"_s, u"frmSeparacaoMer"_s);
    ASSERT_NE(loja.tela, nullptr);
    AbreDavNa(loja, road::kSeparador);
    ASSERT_TRUE(loja.tela->TemDocumento()) << Mensagem(loja).toStdString();
    EXPECT_EQ(Linhas(kSqlEntregas), (QStringList{u"1:A::8"_s, u"2:A::8"_s, u"3:A::8"_s}));

    // Beatriz, at the second station, logs in, opens "Separação" and the same DAV: she finds
    // them made
    Guarda(loja);
    atual = &ajuda;
    conexaoAjuda = std::make_unique<Connection>(u"EstacaoAjuda"_s);
    conexaoAjuda->Open(testdb::params(suite->Name()));
    dadosAjuda = std::make_unique<TdmSeparacaoMer>(*conexaoAjuda);
    dmSeparacaoMer = dadosAjuda.get();
    EntraNaEstacao(road::kConferente);
    janelaAjuda.reset(CriaFormulario(u"frmSeparacaoMer"_s));
    ajuda.tela = qobject_cast<TfrmSeparacaoMer *>(janelaAjuda.get());
    ASSERT_NE(ajuda.tela, nullptr);
    QMetaObject::invokeMethod(ajuda.tela, "DefineModo", Qt::DirectConnection, Q_ARG(int, 0));
    ajuda.tela->resize(1000, 700);
    ajuda.tela->show();
    ASSERT_NE(suite->Geral().BackendPid(), conexaoAjuda->BackendPid());
    AbreDavNa(ajuda, road::kConferente);
    ASSERT_TRUE(ajuda.tela->TemDocumento()) << Mensagem(ajuda).toStdString();
    EXPECT_EQ(Linhas(kSqlEntregas), (QStringList{u"1:A::8"_s, u"2:A::8"_s, u"3:A::8"_s}));
    EXPECT_EQ(ContagensNaTela(ajuda), (QStringList{u"1:"_s, u"2:"_s}));

    // a T-shirt each: both counts kept
    LeNa(loja, camiseta);
    EXPECT_EQ(Linhas(kSqlEntregas).value(0), u"1:A:1:8"_s) << Mensagem(loja).toStdString();
    LeNa(ajuda, camiseta);
    EXPECT_EQ(Linhas(kSqlEntregas).value(0), u"1:A:2:8"_s) << Mensagem(ajuda).toStdString();
    // Beatriz's screen took the stored count; Rafael's shows his own until his next scan
    EXPECT_EQ(ContagensNaTela(ajuda), (QStringList{u"1:2"_s, u"2:"_s}));
    EXPECT_EQ(ContagensNaTela(loja), (QStringList{u"1:1"_s, u"2:"_s}));
    // the jeans at Beatriz's station
    LeNa(ajuda, calca);
    EXPECT_EQ(Linhas(kSqlEntregas), (QStringList{u"1:A:2:8"_s, u"2:A:1:8"_s, u"3:A::8"_s}));
    SalvaTela(ajuda.tela, u"road_separacao_segunda_estacao"_s);

    // Rafael, not knowing, reads one more T-shirt: the two are already counted, refused
    LeNa(loja, camiseta);
    EXPECT_EQ(Mensagem(loja), u"A contagem ultrapassou a quantidade!"_s);
    EXPECT_EQ(Linhas(kSqlEntregas), (QStringList{u"1:A:2:8"_s, u"2:A:1:8"_s, u"3:A::8"_s}));
    EXPECT_EQ(ContagensNaTela(loja), (QStringList{u"1:2"_s, u"2:"_s}));

    // Rafael closes: the jeans Beatriz counted make the picking complete
    LeNa(loja, u"C"_s);
    EXPECT_FALSE(loja.tela->TemDocumento()) << Mensagem(loja).toStdString();
    EXPECT_EQ(Linhas(kSqlEntregas), (QStringList{u"1:E:2:8"_s, u"2:E:1:8"_s, u"3:E::8"_s}));
    // Beatriz's screen still holds the lines as she loaded them: her close writes nothing and
    // reads them again; closed again on what is stored, nothing changes, nothing is added
    LeNa(ajuda, u"C"_s);
    EXPECT_TRUE(ajuda.tela->TemDocumento());
    EXPECT_EQ(Mensagem(ajuda), u"A NF/Pedido foi salva em outra estação depois de carregada!"_s);
    EXPECT_EQ(Linhas(kSqlEntregas), (QStringList{u"1:E:2:8"_s, u"2:E:1:8"_s, u"3:E::8"_s}));
    LeNa(ajuda, u"C"_s);
    EXPECT_FALSE(ajuda.tela->TemDocumento()) << Mensagem(ajuda).toStdString();
    EXPECT_EQ(Linhas(kSqlEntregas), (QStringList{u"1:E:2:8"_s, u"2:E:1:8"_s, u"3:E::8"_s}));
    EXPECT_EQ(Valor(u"SELECT count(*) || '/' || sum(qtdite) FROM tt_ior WHERE codfil = '001' AND tipped = 'O'"
                    " AND numped = '00000123'"_s)
                  .toString(),
              u"3/4.0000"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
}
