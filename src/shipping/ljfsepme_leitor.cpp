// The picking screen's scanner side: the picker's identification ("U" and the external code,
// F11 and the password, which replays the last document request), the one-letter commands and
// the product scans with their quantities. Each count is stored the moment it is scanned, in a
// short transaction of its own; the lines then show what the database holds.
#include "shipping/ljfsepme.h"
#include "ui_ljfsepme.h"

#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/widgets/maskedit.h"
#include "shipping/ljfselim.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPair>
#include <QRegularExpression>
#include <QSet>
#include <QSignalBlocker>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

std::function<void(const QString &referencia, const QString &formato, int quantidade)> ImprimeEtiquetasProduto;

namespace {

const QString kInformeDocumento = u"Informe o número da NF/Pedido!"_s;
const QString kProdutoNaoConsta = u"Produto não consta na NF/Pedido!"_s;
const QString kUltrapassou = u"A contagem ultrapassou a quantidade!"_s;
const QString kContagemNaoGravada = u"A contagem não foi gravada!"_s;
const QString kOpcaoIndisponivel = u"Opção não disponível nesta tela."_s;
const QString kEtiquetasIndisponiveis = u"As etiquetas de produto ainda não estão disponíveis nesta versão."_s;
const QString kEtiquetasFalharam = u"As etiquetas não foram impressas!"_s;
constexpr int kPermissaoSeparacao = 83;

double Numero(const Field &f) { return f.IsNull() ? 0.0 : f.AsFloat(); }

// The entry of a scan: "n X code", "n * code" or a code; "F n X code" declares n missing.
struct Leitura {
    QString codigo;
    double quantidade = 1;
    bool falta = false;
    bool separada = false;   // a quantity stood before the separator
    bool legivel = true;     // ... and it read as a whole number
};

// What may stand before the separator: an optional "F", an optional sign, digits.
bool EhQuantidade(QStringView texto)
{
    static const QRegularExpression quantidade(u"^F?[+-]?[0-9]+$"_s);
    return quantidade.match(texto).hasMatch();
}

Leitura LeLeitura(const QString &texto, bool separacaoParcial)
{
    // The separator is the first "X", else the first "x", else the first "*", taken only when
    // a quantity stands before it: a grade reference such as "CAM100-PT-XG" is a code.
    qsizetype separador = -1;
    for (const QChar candidato : {u'X', u'x', u'*'}) {
        const qsizetype i = texto.indexOf(candidato);
        if (i >= 0 && EhQuantidade(QStringView(texto).left(i))) {
            separador = i;
            break;
        }
    }
    Leitura l;
    l.codigo = texto;
    if (separador < 0)
        return l;
    QString quantidade = texto.left(separador);
    l.codigo = texto.mid(separador + 1);
    l.separada = true;
    if (separacaoParcial && quantidade.startsWith(u'F')) {
        l.falta = true;
        quantidade.remove(0, 1);
    }
    // A quantity that does not read as a number (too long, or "F" without the partial right)
    // is refused, never taken as 0: with a recount pending, 0 clears the product's counts.
    bool inteiro = false;
    const int n = quantidade.toInt(&inteiro);
    l.legivel = inteiro;
    l.quantidade = inteiro ? n : 0;
    return l;
}

}  // namespace

// ---------------------------------------------------------------- the entry

void TfrmSeparacaoMer::ProcessaEntrada()
{
    const QString texto = ModoSenha ? ui->edEntrada->text() : TextoEntrada();
    bool limpa = true;
    try {
        // while a cancellation waits, only its answers and the picker's identification count
        const bool aceita = Pendencia != 2 || texto == u"C"_s || texto == u"A"_s || texto == u"D"_s
                            || texto.startsWith(u'U') || ModoSenha;
        if (aceita) {
            AtualizaPainelProduto();
            if (AguardaNota || AguardaPedido || AguardaReposicao)
                SolicitaDocumento();
            else
                limpa = ProcessaComando(texto);
        }
    } catch (const Exception &e) {
        ExibeAviso(e.Message(), QString(), true);
    }
    if (limpa)
        LimpaSolicitacao();
}

bool TfrmSeparacaoMer::ProcessaComando(const QString &texto)
{
    // A command does what its button does, and nothing while its button is disabled: without a
    // document it says so as the button would; else the screen does not offer it now.
    const auto disponivel = [this](QAbstractButton *botao, const QString &semDocumento) {
        if (botao->isEnabled())
            return true;
        ExibeAviso(DocumentoCarregado ? kOpcaoIndisponivel : semDocumento, QString(), true);
        return false;
    };
    if (texto == u"C"_s) {
        if (disponivel(ui->btOK, u"Não há dado a ser salvo!"_s))
            bt_SalvaClick();
    } else if (texto == u"D"_s) {
        // no effect besides clearing the entry
    } else if (texto == u"A"_s && (Pendencia == 0 || Pendencia == 2)) {
        if (disponivel(ui->btCancela, u"Primeiro informe a NF/Pedido!"_s))
            SolicitaCancelamento();
    } else if (texto == u"R"_s && Pendencia == 0) {
        // enabled only with a document loaded: a switch
        if (disponivel(ui->btReconta, kInformeDocumento))
            ui->btReconta->setChecked(!Recontagem);
    } else if (texto == u"I"_s && ImprimeEtiqueta) {
        if (Pendencia == 0)
            ui->btImpressao->click();
    } else if (texto.startsWith(u'U')) {
        ProcessaUsuario(texto.mid(1));
    } else if (ModoSenha) {
        if (!texto.isEmpty())
            return ProcessaSenha(texto);
    } else if (!texto.isEmpty()) {
        ProcessaLeitura(texto);
    }
    return true;
}

// ---------------------------------------------------------------- the picker

void TfrmSeparacaoMer::ProcessaUsuario(const QString &codigo)
{
    CodigoExterno = codigo;
    if (!Dados().LocalizaUsuario(CodigoExterno, FilialSeparador, CodigoSeparador)) {
        ExibeAviso(u"Usuário não encontrado!"_s, QString(), true);
        return;
    }
    IdentificaSeparador();   // asks for the password when none is known yet
}

bool TfrmSeparacaoMer::ProcessaSenha(const QString &senha)
{
    Senha = senha;
    ui->edEntrada->setEchoMode(QLineEdit::Normal);
    if (UltimaSolicitacao.tipo == TipoDocumento::Nenhum)
        return true;
    // the last request again, as if its key had been typed and confirmed
    const Solicitacao solicitacao = UltimaSolicitacao;
    PreparaSolicitacao(solicitacao.tipo);
    ui->edEntrada->DefineTexto(solicitacao.texto);
    ProcessaEntrada();
    return false;
}

bool TfrmSeparacaoMer::IdentificaSeparador()
{
    PermissoesSeparador.clear();
    QString aviso;
    if (CodigoExterno.isEmpty()) {
        aviso = u"Informe o usuário!"_s;
    } else if (Senha.isEmpty()) {
        aviso = u"Informe a senha!"_s;
    } else {
        QString permissoes;
        if (!Dados().ConfereSeparador(CodigoExterno, FilialSeparador, CodigoSeparador, Senha, permissoes))
            aviso = u"Supervisor ou senha não conferem!"_s;
        else if (permissoes.size() >= kPermissaoSeparacao && permissoes.at(kPermissaoSeparacao - 1) == u'N')
            aviso = u"Usuário não tem permissão!"_s;   // picking, asked in both modes
        else
            PermissoesSeparador = permissoes;
    }
    if (aviso.isEmpty())
        return true;
    ExibeAviso(aviso, QString(), true);
    return false;
}

// ---------------------------------------------------------------- locating a product

QString TfrmSeparacaoMer::ReferenciaLida(const QString &codigo)
{
    if (!referenciaLida_ || referenciaLida_->first != codigo)
        referenciaLida_ = QPair<QString, QString>(codigo, Dados().ReferenciaDoCodigo(codigo));
    return referenciaLida_->second;
}

bool TfrmSeparacaoMer::LocalizaLinhaAberta(const QString &codigo)
{
    Query *q = LinhasAtuais();
    const QString busca = Conferencia ? u"BUSCAR_CNF"_s : u"BUSCAR"_s;
    const QString campos = u"REFPRO;"_s + busca;
    if (q->Locate(campos, {codigo, u"T"_s}, {true, false}))
        return true;
    const QString referencia = ReferenciaLida(codigo);
    return !referencia.isEmpty() && q->Locate(campos, {referencia, u"T"_s}, {true, false});
}

std::vector<LinhaContagem> TfrmSeparacaoMer::LinhasDoProduto(const QString &referencia) const
{
    const Query *q = LinhasAtuais();
    const int refpro = q->FieldByName(u"REFPRO"_s).Index();
    const int filvol = q->FieldByName(u"FILVOL"_s).Index();
    const int sequen = q->FieldByName(u"SEQUEN"_s).Index();
    const int qtdite = q->FieldByName(u"QTDITE"_s).Index();
    const int qtdfal = q->FieldByName(u"QTDFAL"_s).Index();
    const int contagem = q->FieldByName(Conferencia ? u"CONFERIDO"_s : u"CONTEM"_s).Index();
    // every line, whatever the filter shows, in the lines' order; read in place, so the filter
    // comes back on the current line
    const bool filtrada = q->Filtered();
    auto *semFiltro = const_cast<Query *>(q);
    const QSignalBlocker bloqueio(semFiltro);
    semFiltro->SetFiltered(false);
    std::vector<LinhaContagem> linhas;
    for (int i = 0; i < q->RecordCount(); ++i) {
        if (q->ValueAt(i, refpro).toString().compare(referencia, Qt::CaseInsensitive) != 0)
            continue;
        const auto numero = [&](int campo) {
            const QVariant v = q->ValueAt(i, campo);
            return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
        };
        linhas.push_back({q->ValueAt(i, filvol).toString(), q->ValueAt(i, sequen).toString(), numero(qtdite),
                          numero(qtdfal), numero(contagem)});
    }
    semFiltro->SetFiltered(filtrada);
    return linhas;
}

// ---------------------------------------------------------------- counts on the lines

void TfrmSeparacaoMer::AplicaContagens(const std::vector<LinhaContagem> &linhas)
{
    Query *q = LinhasAtuais();
    const QString contagem = Conferencia ? u"CONFERIDO"_s : u"CONTEM"_s;
    const QString busca = Conferencia ? u"BUSCAR_CNF"_s : u"BUSCAR"_s;
    const QString filvol = q->IsEmpty() ? QString() : q->FieldByName(u"FILVOL"_s).AsString();
    const QString sequen = q->IsEmpty() ? QString() : q->FieldByName(u"SEQUEN"_s).AsString();
    const bool emAberto = Dados().FiltroEmAberto();
    Dados().FiltraEmAberto(false);
    // the grid, footer and panel follow once, when the lines are settled below
    std::optional<QSignalBlocker> quieta(q);
    for (const LinhaContagem &l : linhas) {
        if (!q->Locate(u"FILVOL;SEQUEN"_s, {l.filvol, l.sequen}))
            continue;
        q->Edit();
        const double valor = ArredondaDecimais(l.contagem, 4);
        q->FieldByName(contagem).SetValue(valor == 0 ? QVariant() : QVariant(QString::number(valor, 'f', 4)));
        Field &falta = q->FieldByName(u"QTDFAL"_s);
        if (Numero(falta) != l.emFalta)
            falta.SetValue(QString::number(ArredondaDecimais(l.emFalta, 4), 'f', 4));
        const double contem = Numero(q->FieldByName(u"CONTEM"_s));
        Field &separado = q->FieldByName(u"VLRSEP"_s);
        if (!Conferencia && valor == 0 && l.emFalta == 0)
            separado.Clear();
        else
            separado.SetValue(Numero(q->FieldByName(u"VLRITE"_s)) * (contem + l.emFalta));
        // the open-line marker: the quantity not yet made by count and missing
        q->FieldByName(busca).SetValue(l.quantidade != l.contagem + l.emFalta ? u"T"_s : u"F"_s);
        q->Post();
    }
    quieta.reset();
    // the lines hold what is stored: nothing of this is for the save to write
    q->CommitUpdates();
    Dados().FiltraEmAberto(emAberto);
    if (!q->IsEmpty() && !q->Locate(u"FILVOL;SEQUEN"_s, {filvol, sequen}))
        q->First();
}

void TfrmSeparacaoMer::ZeraLinhas(const QStringList &referencias)
{
    std::vector<LinhaContagem> linhas;
    for (const QString &referencia : referencias) {
        if (referencia.isEmpty() || zerados_.contains(referencia.toUpper()))
            continue;
        for (LinhaContagem l : LinhasDoProduto(referencia)) {
            l.contagem = 0;
            l.emFalta = 0;
            linhas.push_back(l);
        }
        zerados_.insert(referencia.toUpper());
    }
    AplicaContagens(linhas);
}

void TfrmSeparacaoMer::ZeraContagem(const QString &referencia)
{
    ZeraLinhas({referencia});
}

QString TfrmSeparacaoMer::RegistraContagem(const QString &referencia, double quantidade, bool falta)
{
    std::vector<LinhaContagem> linhas = LinhasDoProduto(referencia);
    const bool zera = zerados_.contains(referencia.toUpper());
    PedidoContagem pedido{quantidade, falta, Conferencia, zera, SeparacaoParcial};
    try {
        const auto resultado = Dados().GravaContagem(linhas, pedido);
        AplicaContagens(linhas);
        if (resultado == TdmSeparacaoMer::ResultadoContagem::Ultrapassou)
            return kUltrapassou;
        zerados_.remove(referencia.toUpper());
        return QString();
    } catch (const Exception &) {
        // the write was rolled back: the lines show what the database holds
        try {
            std::vector<LinhaContagem> guardadas = LinhasDoProduto(referencia);
            Dados().LeContagens(guardadas, Conferencia);
            if (!zera)
                AplicaContagens(guardadas);
        } catch (const Exception &) {
            // the server is not answering: the lines stay as they were
        }
        throw;
    }
}

// ---------------------------------------------------------------- a scan

void TfrmSeparacaoMer::ProcessaLeitura(const QString &texto)
{
    if (!DocumentoCarregado) {
        ExibeAviso(kInformeDocumento, QString(), true);
        return;
    }
    if (Pendencia == 1 || Pendencia == 2)
        return;   // a redo or a cancellation waits for its answer
    if (Pendencia == 3)
        Pendencia = 0;
    referenciaLida_.reset();
    Leitura leitura = LeLeitura(texto, SeparacaoParcial);
    Query *q = LinhasAtuais();
    const auto localiza = [this, q](const Leitura &l) {
        if (l.quantidade == 0 && !q->IsEmpty())
            q->First();
        return LocalizaLinhaAberta(l.codigo) || q->Locate(u"REFPRO"_s, l.codigo, {true, false})
               || (!ReferenciaLida(l.codigo).isEmpty() && q->Locate(u"REFPRO"_s, ReferenciaLida(l.codigo), {true, false}));
    };
    bool achou = localiza(leitura);
    if (!achou && leitura.separada) {
        // a reference that starts with digits and an X ("150X200") is a code of its own
        Leitura inteira;
        inteira.codigo = texto;
        if ((achou = localiza(inteira)))
            leitura = inteira;
    }
    if (!achou) {
        ExibeAviso(kProdutoNaoConsta, QString(), true);
        ExibeMensagem(kProdutoNaoConsta, u"Aviso"_s, TipoMensagem::Aviso);
        return;
    }
    const QString referencia = q->FieldByName(u"REFPRO"_s).AsString();

    if (leitura.quantidade == 0) {
        if (!Recontagem || !leitura.legivel) {
            ExibeAviso(u"Quantidade inválida!"_s, QString(), true);
            return;
        }
        // "0X": the product starts again from nothing, stored at once like any count
        const QStringList referencias = {ReferenciaLida(leitura.codigo), leitura.codigo};
        ZeraLinhas(referencias);
        ui->btReconta->setChecked(false);
        std::optional<QString> falha;
        try {
            QSet<QString> gravadas;
            for (const QString &r : referencias) {
                if (r.isEmpty() || gravadas.contains(r.toUpper()) || LinhasDoProduto(r).empty())
                    continue;
                gravadas.insert(r.toUpper());
                RegistraContagem(r, 0, false);
            }
        } catch (const Exception &erro) {
            falha = erro.Message();
        }
        AtualizaPainelProduto();
        if (falha)
            ExibeAviso(kContagemNaoGravada, *falha, true);
        return;
    }

    if (Recontagem) {
        ZeraContagem(referencia);
        ui->btReconta->setChecked(false);
    }
    QString alerta, detalhe;
    try {
        alerta = RegistraContagem(referencia, leitura.quantidade, leitura.falta);
    } catch (const Exception &erro) {
        alerta = kContagemNaoGravada;
        detalhe = erro.Message();
    }
    AtualizaPainelProduto();
    if (!alerta.isEmpty())
        ExibeAviso(alerta, detalhe, true);
    else if (ImprimeEtiqueta && leitura.quantidade > 0 && !leitura.falta && !q->IsEmpty())
        ImprimeEtiquetas(referencia, int(leitura.quantidade));
    if (Conferencia)
        OcultaColuna(u"CONTEM"_s);
}

void TfrmSeparacaoMer::ImprimeEtiquetas(const QString &referencia, int quantidade)
{
    if (EscolherImpressora)
        ::EscolheImpressora(this);
    if (!ImprimeEtiquetasProduto) {
        ExibeAviso(kEtiquetasIndisponiveis, QString(), false);
    } else {
        try {
            ImprimeEtiquetasProduto(referencia, FormatoEtiqueta, quantidade);
        } catch (const std::exception &erro) {
            ExibeAviso(kEtiquetasFalharam, QString::fromUtf8(erro.what()), true);
        }
    }
    EscolherImpressora = false;
    ui->btImpressao->setChecked(false);
}
