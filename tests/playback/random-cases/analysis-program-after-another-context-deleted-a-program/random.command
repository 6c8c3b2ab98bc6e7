analyse	{trace}	--frames	1,2,3,4,5,6,7,8,9,10	{folder}/mode-5-first	--option	4=1	--increment	16	--option	102=0
