-- A sale travels on one manifest at a time: at most one active line ('N') per sale among all
-- manifests, while its cancelled lines ('C') may stay on any of them. When two stations save
-- the same sale onto two manifests at once, the second insert waits for the first station's
-- transaction and then fails on this index, so the losing save writes nothing.
CREATE UNIQUE INDEX IF NOT EXISTS ux_iro_venda_ativa ON tt_iro (filven, seqven) WHERE flgest = 'N';
