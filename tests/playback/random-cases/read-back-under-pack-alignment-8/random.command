replay	{trace}	--frame	1	--from-start	{folder}/out-2-from-start.ppm
