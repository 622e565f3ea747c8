// The picking screen's documents: the request of a note, a DAV or a restock order by its key,
// the refusals, the delivery items created at the first opening and the document's state.
#include "shipping/ljfsepme.h"
#include "ui_ljfsepme.h"

#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "shell/ljfprinc_sessao.h"
#include <QPair>
#include <QString>

using namespace Qt::StringLiterals;

namespace {

// The keys of the entry's text (the mask's positions without its literals).
ChaveNota ChaveNotaDoTexto(const QString &texto, bool &numeroValido)
{
    // The text has fixed positions: 3 characters of codfil, 2 of codser, 3 of numecf, and the rest
    // is the number. "00101002123" gives "001", "01", "002" and a numnot of "123" filled with
    // blanks on the left to 6.
    ChaveNota c;
    c.codfil = texto.mid(0, 3);
    c.codser = texto.mid(3, 2);
    c.numecf = texto.mid(5, 3);
    const QString numero = texto.mid(8).trimmed();
    // The conversion serves only to set numeroValido; its result is dropped. Empty text or a
    // letter gives false, yet the key is still filled, so the caller can search with it before it
    // judges the number.
    numero.toInt(&numeroValido);
    c.numnot = PreencheEsquerda(numero, u' ', 6);
    return c;
}

// Unlike the other two keys, the number is filled with zeros and has no validity flag: "00111234"
// gives "001", "1" and "00001234".
ChavePedido ChavePedidoDoTexto(const QString &texto)
{
    return {texto.mid(0, 3), texto.mid(3, 1), PreencheEsquerda(texto.mid(4).trimmed(), u'0', 8)};
}

ChaveReposicao ChaveReposicaoDoTexto(const QString &texto, bool &numeroValido)
{
    const QString numero = texto.mid(3).trimmed();
    numero.toInt(&numeroValido);
    // Blanks, not zeros, fill the number to 8, the same width and alignment DuplicaLinha gives
    // NUMIPE.
    return {texto.mid(0, 3), PreencheEsquerda(numero, u' ', 8)};
}

const QString kSalveDocumento = u"Primeiro salve a NF/Pedido!"_s;
const QString kConfirmaRefazer = u"Confirma refazer a separação?"_s;

}  // namespace

// ---------------------------------------------------------------- the request

void TfrmSeparacaoMer::SolicitaDocumento()
{
    // AguardaNota is tested first and wins over AguardaPedido; with neither set the request is for
    // a restock order.
    const TipoDocumento tipo = AguardaNota     ? TipoDocumento::Nota
                               : AguardaPedido ? TipoDocumento::Pedido
                                               : TipoDocumento::Reposicao;
    if (!DocumentoAberto())
        return;
    // Kept before the picker is identified, so the request remains in UltimaSolicitacao even when
    // IdentificaSeparador returns false and nothing is loaded.
    UltimaSolicitacao = {tipo, TextoEntrada()};
    if (!IdentificaSeparador())
        return;
    CarregaDocumento(tipo);
}

void TfrmSeparacaoMer::CarregaDocumento(TipoDocumento tipo)
{
    switch (tipo) {
    case TipoDocumento::Nota: CarregaNota(); break;
    case TipoDocumento::Pedido: CarregaPedido(); break;
    case TipoDocumento::Reposicao: CarregaReposicao(); break;
    case TipoDocumento::Nenhum: break;
    }
}

bool TfrmSeparacaoMer::DocumentoAberto()
{
    // Only a DAV has its state checked here; notes and restock orders go straight on to the
    // identification.
    if (!AguardaPedido)
        return true;
    const QString estado = Dados().EstadoPedido(ChavePedidoDoTexto(TextoEntrada()));
    // An empty state passes, and CarregaPedido then decides whether the order exists. A state
    // other than "A" stops the request before a picker is asked for.
    if (!estado.isEmpty() && estado != u"A"_s) {
        ExibeAviso(u"Pedido não está aberto."_s, QString(), true);
        return false;
    }
    return true;
}

void TfrmSeparacaoMer::PerguntaRefazer(const QString &texto)
{
    // This only asks: it neither waits for an answer nor stops the load that called it. Pendencia
    // 1 makes the next bt_SalvaClick run RefazSeparacao instead of saving, and RefazSeparacao sets
    // it back to 0 when it ends well.
    perguntaRefazer_ = texto;
    detalheRefazer_ = kConfirmaRefazer;
    ExibeAviso(perguntaRefazer_, detalheRefazer_, true);
    Pendencia = 1;
}

void TfrmSeparacaoMer::Recusa(const QString &texto, const QString &detalhe)
{
    // Leaves the screen with no lines and no header, which also removes the customer CarregaPedido
    // shows early. An empty text means the user has already seen the error, so no second message
    // appears. The callers return right after it, before DocumentoCarregado is set.
    Dados().AbreLinhasVazias();
    ItensCriados = false;
    MostraCabecalho(QString(), QString());
    if (!texto.isEmpty())
        ExibeAviso(texto, detalhe, true);
}

// ---------------------------------------------------------------- loading

bool TfrmSeparacaoMer::ConfereSolicitacao(int tamanhoMinimo, const QString &invalida, const QString &salve)
{
    // The minimum covers the fixed part of the key plus some of the number: 10 for a note is 8 +
    // 2, 6 for a DAV is 4 + 2, 4 for a restock order is 3 + 1.
    if (TextoEntrada().size() < tamanhoMinimo) {
        ExibeAviso(invalida, QString(), true);
        return false;
    }
    // A loaded document blocks a new one, since loading would replace the key and the lines that
    // its save still needs.
    if (DocumentoCarregado) {
        ExibeAviso(salve, QString(), true);
        return false;
    }
    return true;
}

void TfrmSeparacaoMer::CarregaNota()
{
    if (!ConfereSolicitacao(10, u"Dados da NF inválidos"_s, kSalveDocumento))
        return;
    const QString texto = TextoEntrada();
    MostraGrade(TipoDocumento::Nota);
    SeparacaoParcial = false;   // a note is always picked whole

    bool numeroValido = false;
    chaveNota_ = ChaveNotaDoTexto(texto, numeroValido);
    // the search's own message takes the place of the number's
    if (!Dados().LocalizaNota(chaveNota_)) {
        Recusa(u"NF não encontrada!"_s);
        return;
    }
    if (!numeroValido) {
        Recusa(u"Número da NF inválido!"_s);
        return;
    }
    Dados().AbreLinhasNota(chaveNota_, FilialTrabalho);
    // lines the filter hides are lines: a complete note is never created again
    if (Dados().TotalLinhas(TipoDocumento::Nota) == 0) {
        // With no lines, the note must at least have items of its own; otherwise there is nothing
        // to create delivery items from.
        if (!Dados().ExisteItemNota(chaveNota_)) {
            Recusa(u"NF Não Encontrada!"_s);
            return;
        }
        const bool criados = CriaItensNota();
        ItensCriados = true;
        if (RecusaSemLinhas(TipoDocumento::Nota, criados))
            return;
    }

    switch (SituacaoDocumento()) {
    case SituacaoDoc::Encaixotado: Recusa(u"Esta NF já foi encaixotada!"_s); return;
    case SituacaoDoc::Separado:
        // A goods checking opens a picked note without a question. In a picking the links are
        // checked first, so the redo is not offered for a note on a load or in a volume.
        if (!Conferencia) {
            if (RecusaRefazerVinculado())
                return;
            PerguntaRefazer(u"Esta NF já foi separada!"_s);
        }
        break;
    default: break;
    }
    MostraCabecalho(u"Nota Fiscal:"_s, u"%1 %2/%3-%4"_s.arg(chaveNota_.codfil, chaveNota_.codser.trimmed(),
                                                             chaveNota_.numecf, chaveNota_.numnot.trimmed()));
    // Reached also when the redo question is on the screen: the document must count as loaded, or
    // bt_SalvaClick would refuse the confirmation.
    DocumentoCarregado = true;
    PreparaTela();
}

void TfrmSeparacaoMer::CarregaPedido()
{
    if (!ConfereSolicitacao(6, u"Dados do Pedido inválidos"_s, kSalveDocumento))
        return;
    const QString texto = TextoEntrada();
    MostraGrade(TipoDocumento::Pedido);
    // With this right a save marks a line as picked at any count above zero, and CriaSeparacoes
    // splits off the rest; without it the count must equal the quantity.
    SeparacaoParcial = TemPermissao(176);

    chavePedido_ = ChavePedidoDoTexto(texto);
    Dados().AbreLinhasPedido(chavePedido_, FilialTrabalho);
    const QString cliente = Dados().NomeClientePedido(chavePedido_);
    MostraCabecalho(QString(), QString(), cliente);
    // Delivery items are also created when lines exist but some DAV items have none, so an order
    // with 5 items and 3 delivery items does not open incomplete.
    if (Dados().TotalLinhas(TipoDocumento::Pedido) == 0 || Dados().ItensPedidoSemEntrega(chavePedido_) > 0) {
        if (!Dados().ExisteItemPedido(chavePedido_)) {
            EsqueceSeparador();
            Recusa(u"Pedido Não Encontrado"_s);
            return;
        }
        const bool criados = CriaItensPedido();
        ItensCriados = true;
        VisibilidadeContagem();
        if (RecusaSemLinhas(TipoDocumento::Pedido, criados))
            return;
    }

    switch (SituacaoDocumento()) {
    case SituacaoDoc::Encaixotado: Recusa(u"Este pedido já foi encaixotado!"_s); return;
    case SituacaoDoc::Faturado: Recusa(u"Este Pedido já foi faturado!"_s); return;
    case SituacaoDoc::Cancelado: Recusa(u"Este Pedido já foi cancelado!"_s); return;
    // No link check comes before this question, unlike for the other two documents, whose redo
    // deletes delivery items.
    case SituacaoDoc::Separado:
        if (!Conferencia)
            PerguntaRefazer(u"Esta NF/Pedido já foi separada!"_s);
        break;
    default: break;
    }
    MostraCabecalho(u"Pedido:"_s, u"%1 %2/%3"_s.arg(chavePedido_.codfil, chavePedido_.tipped, chavePedido_.numped),
                    cliente);
    DocumentoCarregado = true;
    PreparaTela();
}

void TfrmSeparacaoMer::CarregaReposicao()
{
    if (!ConfereSolicitacao(4, u"Dados do Pedido de Reposição inválidos"_s, u"Primeiro salve o Pedido de Reposição!"_s))
        return;
    const QString texto = TextoEntrada();
    MostraGrade(TipoDocumento::Reposicao);
    SeparacaoParcial = TemPermissao(176);

    bool numeroValido = false;
    chaveReposicao_ = ChaveReposicaoDoTexto(texto, numeroValido);
    // a later message of the search takes the place of the number's
    QString recusa = numeroValido ? QString() : u"Número do Pedido de Reposição inválido!"_s;
    Dados().AbreLinhasReposicao(chaveReposicao_, FilialTrabalho);
    if (Dados().TotalLinhas(TipoDocumento::Reposicao) == 0) {
        if (!Dados().ExisteItemReposicao(chaveReposicao_)) {
            Recusa(u"Pedido de Reposição não encontrado!"_s);
            return;
        }
        // An invalid number creates nothing; its refusal waits below, because "not found" takes
        // precedence over it.
        if (recusa.isEmpty()) {
            const bool criados = CriaItensReposicao();
            ItensCriados = true;
            // RecusaSemLinhas is not used here: it looks for a matching note or DAV and would take
            // a restock order for a DAV. A failed creation is refused only if no lines are there
            // after the reopening.
            if (!criados && Dados().TotalLinhas(TipoDocumento::Reposicao) == 0) {
                Recusa(QString());   // the error was told
                return;
            }
        }
    }
    if (!recusa.isEmpty()) {
        Recusa(recusa);
        return;
    }

    const SituacaoDoc situacao = SituacaoDocumento();
    if (situacao == SituacaoDoc::Encaixotado) {
        Recusa(u"Este Pedido de Reposição já foi encaixotado!"_s);
        return;
    }
    // A closed restock order brings the question even in a checking; a picked one does so only in
    // a picking.
    if (situacao == SituacaoDoc::Encerrado || (situacao == SituacaoDoc::Separado && !Conferencia)) {
        if (RecusaRefazerVinculado())
            return;
        PerguntaRefazer(u"Este Pedido de Reposição já foi separado!"_s);
    }
    MostraCabecalho(u"Pedido de Reposição:"_s, u"%1 %2"_s.arg(chaveReposicao_.codfil, chaveReposicao_.numped.trimmed()));
    DocumentoCarregado = true;
    PreparaTela();
}

bool TfrmSeparacaoMer::RecusaSemLinhas(TipoDocumento tipo, bool criados)
{
    if (Dados().TotalLinhas(tipo) > 0)
        return false;
    // goods that travel under the other document (a note's DAV, a DAV's note) are picked there
    const bool nota = tipo == TipoDocumento::Nota;
    // The other document is looked up only after a creation that worked; after a failed one the
    // text stays empty and the branch below clears the screen without a new message.
    const QString outro = !criados ? QString() : nota ? Dados().PedidoDaNota(chaveNota_) : Dados().NotaDoPedido(chavePedido_);
    if (!outro.isEmpty()) {
        if (nota)
            Recusa(u"Esta NF já foi separada no Pedido %1!"_s.arg(outro), u"Não pode ser separada de novo."_s);
        else
            Recusa(u"Este Pedido já foi separado na NF %1!"_s.arg(outro), u"Não pode ser separado de novo."_s);
        return true;
    }
    if (!criados) {
        Recusa(QString());   // the error was told
        return true;
    }
    // The creation worked, gave no lines and no other document holds the goods: the load goes on
    // with an empty grid.
    return false;
}

SituacaoDoc TfrmSeparacaoMer::SituacaoDocumento()
{
    return Dados().SituacaoDocumento(documento_, chavePedido_);
}

QPair<QString, QString> TfrmSeparacaoMer::TextoVinculo(const VinculoDocumento &vinculo, bool cancelamento) const
{
    const QString detalhe = cancelamento ? u"A separação não pode ser cancelada."_s : u"A separação não pode ser refeita."_s;
    // No load number means the link is a volume. For a redo that message stands alone; for a
    // cancellation the detail goes with it. With load 12 a note gives "Esta NF já está na carga
    // 12!", always with the detail.
    if (vinculo.carga.isEmpty()) {
        const QString texto = documento_ == TipoDocumento::Nota     ? u"Esta NF já foi encaixotada!"_s
                              : documento_ == TipoDocumento::Pedido ? u"Este pedido já foi encaixotado!"_s
                                                                    : u"Este Pedido de Reposição já foi encaixotado!"_s;
        return {texto, cancelamento ? detalhe : QString()};
    }
    const QString texto = documento_ == TipoDocumento::Nota     ? u"Esta NF já está na carga %1!"_s
                          : documento_ == TipoDocumento::Pedido ? u"Este Pedido já está na carga %1!"_s
                                                                : u"Este Pedido de Reposição já está na carga %1!"_s;
    return {texto.arg(vinculo.carga), detalhe};
}

bool TfrmSeparacaoMer::RecusaRefazerVinculado()
{
    // the redo of a note or a restock order deletes its delivery items and creates them again
    const VinculoDocumento vinculo = Dados().Vinculos(documento_, chavePedido_, chaveNota_, chaveReposicao_);
    if (vinculo.Vazio())
        return false;
    const auto [texto, detalhe] = TextoVinculo(vinculo);
    Recusa(texto, detalhe);
    return true;
}

// ---------------------------------------------------------------- delivery items

namespace {

// Runs a creation; a failure is told (its transaction was rolled back). True when it worked.
template <typename Cria>
bool CriaItens(Cria cria)
{
    // The handler for EDocumentoVinculado must stay ahead of the general one, as the first match
    // wins: RefazSeparacao needs the link it carries to build its message.
    try {
        cria();
        return true;
    } catch (const EDocumentoVinculado &) {
        throw;   // a refusal the caller tells
    } catch (const Exception &e) {
        ExibeMensagem(u"Não foi possível completar a Transação. Erro: "_s + e.Message(), u"Erro"_s,
                      TipoMensagem::Aviso);
        return false;
    }
}

}  // namespace

bool TfrmSeparacaoMer::CriaItensPedido()
{
    const bool ok = CriaItens(
        [this] { Dados().CriaItensPedido(chavePedido_, FilialTrabalho, UsuarioFilial, UsuarioCodigo); });
    // The lines are reopened after a told failure too, so the caller's TotalLinhas counts what is
    // stored. A link refusal passes through CriaItens and skips this.
    Dados().AbreLinhasPedido(chavePedido_, FilialTrabalho);
    return ok;
}

// The first opening leaves recriacao at its default; RefazSeparacao passes Sempre to have existing
// delivery items created again.
bool TfrmSeparacaoMer::CriaItensNota(TdmSeparacaoMer::Recriacao recriacao)
{
    const bool ok = CriaItens(
        [&] { Dados().CriaItensNota(chaveNota_, FilialTrabalho, UsuarioFilial, UsuarioCodigo, recriacao); });
    Dados().AbreLinhasNota(chaveNota_, FilialTrabalho);
    return ok;
}

bool TfrmSeparacaoMer::CriaItensReposicao(TdmSeparacaoMer::Recriacao recriacao)
{
    const bool ok = CriaItens([&] {
        Dados().CriaItensReposicao(chaveReposicao_, FilialTrabalho, UsuarioFilial, UsuarioCodigo, recriacao);
    });
    Dados().AbreLinhasReposicao(chaveReposicao_, FilialTrabalho);
    return ok;
}
